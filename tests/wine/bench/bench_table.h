// A Markdown table printed to standard output, so that the run's tables go
// into docs/performance.md as they stand.
#pragma once

#include <string>
#include <vector>

class BenchTable {
 public:
  explicit BenchTable(std::vector<std::string> headings);
  void Row(std::vector<std::string> cells);
  void Print(const std::string& title) const;

 private:
  std::vector<std::string> headings_;
  std::vector<std::vector<std::string>> rows_;
};

// Microseconds with a precision that suits their size ("12.3", "4567").
std::string Micros(double microseconds);
// A ratio as "3.21x".
std::string Ratio(double numerator, double denominator);
// A part of a whole as "15%".
std::string Share(double part, double whole);
// The text with line feeds shown as \n, for one table cell.
std::string Cell(const std::string& text);
