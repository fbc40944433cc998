// Deterministic sample data for the benchmarks: text that compresses like
// reports and source files, and binary records that compress partly.
#ifndef QS_BENCH_DATASET_H_
#define QS_BENCH_DATASET_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace qs::bench {

// xorshift64*: the same bytes on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 0x2545F4914F6CDD1Dull;
  }

 private:
  uint64_t s_;
};

// Lines of words, numbers and amounts, like a report or a source file.
inline std::string TextLike(size_t n, uint64_t seed) {
  static const char* const kWords[] = {
      "cliente",  "fornecedor", "valor", "total",  "imposto", "nota",   "fiscal", "data",
      "vencimento", "pagamento", "saldo", "conta", "if",      "then",   "begin",  "end;",
      "procedure", "function",  "var",   ":=",     "Result",  "Quentaro", "estoque", "pedido"};
  Rng rng(seed);
  std::string s;
  s.reserve(n + 64);
  while (s.size() < n) {
    int words = 3 + static_cast<int>(rng.Next() % 9);
    s.append(static_cast<size_t>(rng.Next() % 4) * 2, ' ');
    for (int w = 0; w < words; ++w) {
      uint64_t r = rng.Next();
      if (r % 7 == 0) {
        s += std::to_string(r % 100000);
        s += ',';
        s += std::to_string(r % 100 + 100).substr(1);
      } else {
        s += kWords[r % 24];
      }
      s += ' ';
    }
    s += "\r\n";
  }
  s.resize(n);
  return s;
}

// Fixed-size records of small counters, codes and a few random bytes: the kind
// of table files a business system keeps.
inline std::string BinaryLike(size_t n, uint64_t seed) {
  Rng rng(seed);
  std::string s;
  s.reserve(n + 64);
  uint32_t id = static_cast<uint32_t>(seed);
  while (s.size() < n) {
    char rec[64] = {};
    uint64_t r = rng.Next();
    ++id;
    for (int i = 0; i < 4; ++i) rec[i] = static_cast<char>(id >> (8 * i));
    for (int i = 4; i < 12; ++i) rec[i] = static_cast<char>(r >> (8 * (i - 4)));  // random
    rec[12] = static_cast<char>(r % 5);
    std::string name = "ITEM " + std::to_string(r % 5000);
    name.copy(rec + 16, std::min<size_t>(name.size(), 40));
    s.append(rec, sizeof rec);
  }
  s.resize(n);
  return s;
}

}  // namespace qs::bench

#endif  // QS_BENCH_DATASET_H_
