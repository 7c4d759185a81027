#pragma once

// Tables of cases: each row of a parameterised test names itself by its `name`, in the test's
// name and in gtest's failure messages.

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace krokvall::tests {

template <typename Row>
concept NamedRow = requires(const Row& row) {
  { row.name } -> std::convertible_to<std::string_view>;
};

// gtest finds this by argument lookup in the namespace of the row, where a test file makes it
// visible with `using tests::PrintTo;`.
template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// Names each case of a table by its row's `name`.
struct RowName {
  template <NamedRow Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace krokvall::tests
