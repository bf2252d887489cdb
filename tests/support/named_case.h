// Rows of a table-driven test carry a name; tests print and label them by it.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

namespace test_support {

struct NamedCase {
  const char* name;
};

template <class T>
  requires std::derived_from<T, NamedCase>
void PrintTo(const T& row, std::ostream* os) {
  *os << row.name;
}

// For INSTANTIATE_TEST_SUITE_P's name generator.
struct CaseName {
  template <class T>
  std::string operator()(const testing::TestParamInfo<T>& info) const {
    return info.param.name;
  }
};

}  // namespace test_support
