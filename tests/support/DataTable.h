// Reading a data file back in tests: rows of tab-separated cells, header included.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace ovtest {

// Every cell of every line, empty ones too (a line ending in a tab ends in an empty cell).
inline std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
      const size_t tab = line.find('\t', start);
      cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace ovtest
