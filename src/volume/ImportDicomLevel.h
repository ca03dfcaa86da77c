// volume/ImportDicomLevel.h
// What patient, study and series of the import tree share: a weak link to the parent, the
// attributes recorded from the dataset that created the level, and the ordered list of children.
// The attribute lock guards the attributes, the list lock the children; locks are taken parent
// before child. Any thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dctagkey.h>

#include "core/LazyLock.h"
#include "volume/ImageRecord.h"

template <typename Parent, typename Child>
class ImportDicomLevel {
 public:
  ImportDicomLevel() = default;
  virtual ~ImportDicomLevel() {
    attributeLock_.Destroy();
    listLock_.Destroy();
  }
  ImportDicomLevel(const ImportDicomLevel&) = delete;
  ImportDicomLevel& operator=(const ImportDicomLevel&) = delete;

  std::shared_ptr<Parent> GetParent() const { return parent_.lock(); }

  // The recorded text of the tag; "" when it was not recorded.
  std::string GetAttribute(const DcmTagKey& tag) {
    ScopedLock hold(attributeLock_);
    const auto found = attributes_.find(tag);
    return found != attributes_.end() ? found->second : "";
  }

  // A copy of the child list, in the order the children came.
  std::vector<std::shared_ptr<Child>> GetChildren() {
    ScopedLock hold(listLock_);
    return children_;
  }

 protected:
  // Sets the parent and records the tags' texts from the dataset (absent ones as "").
  void Initialise(const std::shared_ptr<Parent>& parent, DcmDataset& dataset, const std::vector<DcmTagKey>& tags) {
    parent_ = parent;
    ScopedLock hold(attributeLock_);
    for (const DcmTagKey& tag : tags) attributes_[tag] = DatasetString(dataset, tag);
  }

  // The first child whose attribute equals the text exactly; empty when none.
  std::shared_ptr<Child> FindChild(const DcmTagKey& tag, const std::string& text) {
    for (const std::shared_ptr<Child>& child : GetChildren())
      if (child->GetAttribute(tag) == text) return child;
    return nullptr;
  }

  // The child whose key attribute equals the dataset's, with created false; when there is none,
  // make_child creates it (initialised, the dataset filed into it), it is appended and comes back
  // with created true, for the caller to announce once the lock is released. The look-up and the
  // creation are one step under the list lock, so two threads filing the same new child create
  // it once; a dataset for a child that exists is the caller's to file, after the lock.
  struct FoundOrCreated {
    std::shared_ptr<Child> child;
    bool created = false;
  };
  template <typename MakeChild>
  FoundOrCreated FindOrCreateChild(DcmDataset& dataset, const DcmTagKey& key, MakeChild make_child) {
    const std::string text = DatasetString(dataset, key);
    ScopedLock hold(listLock_);
    if (std::shared_ptr<Child> existing = FindChild(key, text)) return {existing, false};
    children_.push_back(make_child());
    return {children_.back(), true};
  }

  LazyLock& ListLock() { return listLock_; }
  std::vector<std::shared_ptr<Child>>& Children() { return children_; }  // under ListLock()

 private:
  std::weak_ptr<Parent> parent_;
  LazyLock attributeLock_;
  std::map<DcmTagKey, std::string> attributes_;
  LazyLock listLock_;
  std::vector<std::shared_ptr<Child>> children_;
};
