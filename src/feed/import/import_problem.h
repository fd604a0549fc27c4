// What refuses an import: a problem of one line of one file, of a file as a whole, or of
// the input as a whole; and the list of them, of which only the first few are kept.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::importer {

struct ImportProblem {
  std::filesystem::path file;  // empty when the problem is the input's as a whole
  int line = 0;                // 0 when the problem is the file's as a whole
  std::string message;
  friend bool operator==(const ImportProblem&, const ImportProblem&) = default;
};

// "file:line", or "file" for line 0.
std::string placeText(const std::filesystem::path& file, int line);
// "file:line: message", "file: message" or "message".
std::string problemText(const ImportProblem& problem);

// The first KeptProblems problems in the order found, and how many there were in all, so
// that a broken input of millions of lines costs no more than a few messages.
class ProblemList {
 public:
  static constexpr std::size_t KeptProblems = 20;

  void add(ImportProblem problem);
  void add(const ProblemList& other);
  const std::vector<ImportProblem>& first() const { return first_; }
  std::size_t count() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  std::vector<ImportProblem> first_;
  std::size_t count_ = 0;
};

}  // namespace tarnwick::importer
