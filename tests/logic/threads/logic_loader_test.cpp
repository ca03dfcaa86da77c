// The loader thread fills the program-wide engine while another thread waits for the loaded flag
// and then evaluates: the statements must be complete and visible once the flag reads true.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "atlasgen/LogicTableWriter.h"
#include "logic/Intelligence.h"
#include "logic/LogicTable.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

TEST(LogicLoader, PublishesTheParsedTableToAnotherThread) {
  TempFolder folder;
  atlasgen::WriteLogicTable(folder / "Viewer/Zodu/I.tss", atlasgen::DemoLogicRecords());
  ScopedBaseFolder base(folder.Path());
  ASSERT_FALSE(IsLogicTableLoaded());
  // Taken before the loader starts, so that nothing but the flag orders the reads below after
  // the loader's writes (copying the engine's reference later would order them too).
  const std::shared_ptr<Intelligence> engine = Intelligence::Instance();
  std::thread loader(LoadLogicTable);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);  // generous
  while (!IsLogicTableLoaded() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_TRUE(IsLogicTableLoaded());

  // The saved scene of the demo area.
  std::vector<int64_t> keys;
  for (const LogicResult& result : FindHoldingStatements(
           *engine, {5000003, 5000005, 5000010, 5000013, 5000016, 5000023, 5900000}))
    keys.push_back(result.Statement->Key);
  EXPECT_EQ(keys, (std::vector<int64_t>{70001, 70002, 70003, 70004, 70005, 70006}));
  EXPECT_EQ(engine->Statements.size(), atlasgen::DemoLogicRecords().size());
  loader.join();
}
