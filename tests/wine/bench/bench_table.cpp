/*
 * Collects rows of ready-made text and prints them as one Markdown table. The free functions turn
 * measurements and raw texts into cells, and Print later judges from those cells alone how to
 * align a column, so rows are kept until then.
 */
#include "bench_table.h"

#include <cctype>
#include <cstdio>

BenchTable::BenchTable(std::vector<std::string> headings) : headings_(std::move(headings)) {}

void BenchTable::Row(std::vector<std::string> cells) {
  // Print indexes each row by heading, so a short row is filled up with empty cells and a long one
  // loses its surplus.
  cells.resize(headings_.size());
  rows_.push_back(std::move(cells));
}

void BenchTable::Print(const std::string& title) const {
  std::printf("\n### %s\n\n", title.c_str());
  auto print_row = [](const std::vector<std::string>& cells) {
    std::printf("|");
    for (const std::string& cell : cells) std::printf(" %s |", cell.c_str());
    std::printf("\n");
  };
  print_row(headings_);
  // Columns of figures are right-aligned, columns of words left-aligned.
  std::printf("|");
  for (size_t column = 0; column < headings_.size(); ++column) {
    // The first character decides, so "3.21x" and "-" count as figures; one empty cell makes it a
    // column of words.
    bool figures = !rows_.empty();
    for (const auto& row : rows_) {
      const std::string& cell = row[column];
      figures = figures && !cell.empty() && (std::isdigit(static_cast<unsigned char>(cell[0])) || cell == "-");
    }
    std::printf("%s|", figures ? "---:" : "---");
  }
  std::printf("\n");
  for (const auto& row : rows_) print_row(row);
  std::fflush(stdout);
}

std::string Micros(double microseconds) {
  char text[32];
  // The choice is made before rounding: 99.96 prints as "100.0", 100 as "100".
  std::snprintf(text, sizeof text, microseconds < 100.0 ? "%.1f" : "%.0f", microseconds);
  return text;
}

std::string Ratio(double numerator, double denominator) {
  // No ratio exists here; Print accepts the dash as a figure.
  if (denominator <= 0.0) return "-";
  char text[32];
  // Three significant digits, so that small ratios stay readable.
  std::snprintf(text, sizeof text, "%.3gx", numerator / denominator);
  return text;
}

std::string Cell(const std::string& text) {
  std::string cell;
  for (char c : text) {
    if (c == '\n') {
      cell += "\\n";
    } else if (c == '|') {
      cell += "\\|";
    } else {
      cell += c;
    }
  }
  // An empty text would leave two bare backquotes, so it gets a word instead.
  return cell.empty() ? "(empty)" : "`" + cell + "`";
}

std::string Share(double part, double whole) {
  if (whole <= 0.0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", 100.0 * part / whole);
  return text;
}
