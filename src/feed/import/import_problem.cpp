/*
 * Formats problems as "file:line: message" and keeps only the first KeptProblems of them while
 * counting every one.
 */
#include "feed/import/import_problem.h"

namespace tarnwick::importer {

std::string placeText(const std::filesystem::path& file, int line) {
  return line > 0 ? file.string() + ":" + std::to_string(line) : file.string();
}

std::string problemText(const ImportProblem& problem) {
  if (problem.file.empty()) return problem.message;
  return placeText(problem.file, problem.line) + ": " + problem.message;
}

void ProblemList::add(ImportProblem problem) {
  if (first_.size() < KeptProblems) first_.push_back(std::move(problem));
  ++count_;
}

void ProblemList::add(const ProblemList& other) {
  for (const ImportProblem& problem : other.first_)
    if (first_.size() < KeptProblems) first_.push_back(problem);
  count_ += other.count_;
}

}  // namespace tarnwick::importer
