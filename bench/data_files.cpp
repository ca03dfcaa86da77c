// Throughput of the data-file code against its anchors, printed as ratios at the end of the run:
// our SHA-256 and AES-128-CBC classes against OpenSSL called directly on the same buffers, with
// the processor extensions it picks by default (the classes run OpenSSL's code, so they must keep
// up), the descrambler (a stream's first pass, and every stream after it) against a plain memory
// copy of the same bytes, and CompressedBuffer::Read against zlib's own uncompress of the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchmarkMain.h"
#include "RatioReporter.h"
#include "core/AesCipher.h"
#include "core/CompressedBuffer.h"
#include "core/Encryptor.h"
#include "core/SHA2.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
constexpr const char* kKeyText = "2B7E151628AED2A6ABF7158809CF4F3C";
constexpr const char* kChainingText = "000102030405060708090A0B0C0D0E0F";

const std::vector<uint8_t>& RandomBuffer() {
  static const std::vector<uint8_t> buffer = [] {
    std::mt19937 generator(1);
    std::vector<uint8_t> bytes(kBufferSize);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
    return bytes;
  }();
  return buffer;
}

// 16-bit samples of a smooth field with a little noise, like the voxels of a scan volume.
const std::vector<uint8_t>& VolumeLikeBuffer() {
  static const std::vector<uint8_t> buffer = [] {
    std::mt19937 generator(2);
    std::vector<uint8_t> bytes(kBufferSize);
    for (std::size_t i = 0; i < kBufferSize / 2; ++i) {
      const double x = static_cast<double>(i % 512), y = static_cast<double>(i / 512);
      const auto value = static_cast<uint16_t>(1000 + 400 * std::sin(x / 40) * std::cos(y / 30) + generator() % 8);
      bytes[2 * i] = static_cast<uint8_t>(value);
      bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    return bytes;
  }();
  return buffer;
}

std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2)
    bytes.push_back(static_cast<uint8_t>(std::strtol(std::string(text + i, 2).c_str(), nullptr, 16)));
  return bytes;
}

void OwnSha256(benchmark::State& state) {
  const std::vector<uint8_t>& data = RandomBuffer();
  for (auto _ : state) {
    SHA2 digest;
    digest.Update(data);
    digest.Final();
    uint8_t out[32];
    if (!digest.GetDigest(out)) state.SkipWithError("no digest");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void OpenSslSha256(benchmark::State& state) {
  const std::vector<uint8_t>& data = RandomBuffer();
  for (auto _ : state) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out, &length, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void OwnAesCbc(benchmark::State& state, bool encipher) {
  const AesCipher aes(kKeyText, kChainingText, AesCipher::kChained);
  std::vector<uint8_t> data = RandomBuffer(), result;
  for (auto _ : state) {
    if (!(encipher ? aes.EncryptBuffer(data, result) : aes.DecryptBuffer(data, result))) {
      state.SkipWithError("AesCipher failed");
      break;
    }
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void OpenSslAesCbc(benchmark::State& state, bool encipher) {
  const std::vector<uint8_t> key = Hex(kKeyText), chaining = Hex(kChainingText);
  const std::vector<uint8_t>& data = RandomBuffer();
  std::vector<uint8_t> result(data.size() + 16);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  for (auto _ : state) {
    int length = 0;
    EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), chaining.data(), encipher ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    EVP_CipherUpdate(context.get(), result.data(), &length, data.data(), static_cast<int>(data.size()));
    EVP_CipherFinal_ex(context.get(), result.data() + length, &length);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void OwnAesCbcEncipher(benchmark::State& state) { OwnAesCbc(state, true); }
void OwnAesCbcDecipher(benchmark::State& state) { OwnAesCbc(state, false); }
void OpenSslAesCbcEncipher(benchmark::State& state) { OpenSslAesCbc(state, true); }
void OpenSslAesCbcDecipher(benchmark::State& state) { OpenSslAesCbc(state, false); }

// Every stream after the first: its keystream comes from the kept bytes.
void Descramble(benchmark::State& state) {
  std::vector<uint8_t> data = RandomBuffer();
  for (auto _ : state) {
    Encryptor::ResetKeystream();
    Encryptor::Decrypt(data.data(), static_cast<int32_t>(data.size()));
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// A stream's first pass: new keys drop the kept keystream, so the generator makes every byte.
void DescrambleFirstPass(benchmark::State& state) {
  std::vector<uint8_t> data = RandomBuffer();
  const DescramblerKeys keys = Encryptor::CurrentKeys();
  for (auto _ : state) {
    if (!Encryptor::Configure(keys)) {
      state.SkipWithError("keys refused");
      break;
    }
    Encryptor::Decrypt(data.data(), static_cast<int32_t>(data.size()));
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void MemoryCopy(benchmark::State& state) {
  const std::vector<uint8_t>& data = RandomBuffer();
  std::vector<uint8_t> copy(data.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), data.data(), data.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

const std::string& CompressedForm() {
  static const std::string form = [] {
    const std::vector<uint8_t>& data = VolumeLikeBuffer();
    std::ostringstream out;
    if (!CompressedBuffer::Compress(data.data(), data.size()).Write(out)) {
      std::fputs("the compressed form cannot be written\n", stderr);
      std::exit(1);
    }
    return out.str();
  }();
  return form;
}

// Both measure the unpacked bytes per second.
void ReadCompressedBuffer(benchmark::State& state) {
  const std::string& form = CompressedForm();
  for (auto _ : state) {
    std::istringstream in(form);
    const CompressedBuffer record = CompressedBuffer::Read(in);
    benchmark::DoNotOptimize(record.data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBufferSize));
}

void ZlibUncompress(benchmark::State& state) {
  const std::string& form = CompressedForm();
  std::vector<uint8_t> out(kBufferSize);
  for (auto _ : state) {
    uLongf length = static_cast<uLongf>(out.size());
    uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(form.data() + 8), static_cast<uLong>(form.size() - 8));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBufferSize));
}

BENCHMARK(OwnSha256);
BENCHMARK(OpenSslSha256);
BENCHMARK(OwnAesCbcEncipher);
BENCHMARK(OpenSslAesCbcEncipher);
BENCHMARK(OwnAesCbcDecipher);
BENCHMARK(OpenSslAesCbcDecipher);
BENCHMARK(Descramble);
BENCHMARK(DescrambleFirstPass);
BENCHMARK(MemoryCopy);
BENCHMARK(ReadCompressedBuffer);
BENCHMARK(ZlibUncompress);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return RunBenchmarks(argc, argv, &reporter, [&] {
    // Every stream takes its keystream from the same start, kept once made: descrambling is then an
    // XOR beside a copy. A first pass waits on the generator, each byte on the one before, so it
    // has no copy-relative target; it is printed to show that cost.
    std::printf("\nRatios (OpenSSL with the processor extensions it picks by default):\n");
    reporter.PrintRatio("SHA-256: own / OpenSSL", "OwnSha256", "OpenSslSha256", 0.9);
    reporter.PrintRatio("AES-128-CBC encipher: own / OpenSSL", "OwnAesCbcEncipher",
                        "OpenSslAesCbcEncipher", 0.9);
    reporter.PrintRatio("AES-128-CBC decipher: own / OpenSSL", "OwnAesCbcDecipher",
                        "OpenSslAesCbcDecipher", 0.9);
    reporter.PrintRatio("descrambler / memory copy", "Descramble", "MemoryCopy", 0.5);
    reporter.PrintRatio("descrambler, first pass / memory copy", "DescrambleFirstPass",
                        "MemoryCopy", 0);
    reporter.PrintRatio("CompressedBuffer::Read / zlib uncompress", "ReadCompressedBuffer",
                        "ZlibUncompress", 0);
  });
}
