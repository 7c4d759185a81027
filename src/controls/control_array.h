#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace krokvall::ctl {

// Controls of one kind that share a name and are told apart by a small index, written
// Name(index). Indices need not start at 0 or be contiguous. A new element is made by Load as a
// hidden copy of element 0.
template <typename Control>
class ControlArray {
 public:
  ControlArray() = default;
  ControlArray(std::initializer_list<std::pair<int, Control>> elements) {
    for (const auto& [index, control] : elements) {
      Slot(index) = control;
    }
    for (const auto& element : elements_) {
      count_ += element ? 1u : 0u;
    }
  }

  Control& operator()(int index) { return Existing(index); }
  const Control& operator()(int index) const {
    return const_cast<ControlArray*>(this)->Existing(index);
  }

  bool Contains(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < elements_.size() &&
           elements_[static_cast<std::size_t>(index)].has_value();
  }

  // Creates element `index` as a copy of element 0 that starts hidden. Creating an index that
  // already exists is an error.
  Control& Load(int index) {
    if (Contains(index)) {
      throw std::logic_error("control array element " + std::to_string(index) + " exists");
    }
    Control copy = Existing(0);
    copy.visible = false;
    ++count_;
    return Slot(index).emplace(std::move(copy));
  }

  // Calls f(index, element) for every element, in index order.
  template <typename F>
  void ForEach(F&& f) const {
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      if (elements_[i]) {
        f(static_cast<int>(i), *elements_[i]);
      }
    }
  }

  int UpperBound() const { return static_cast<int>(elements_.size()) - 1; }
  // How many elements exist.
  std::size_t Count() const { return count_; }

  friend bool operator==(const ControlArray&, const ControlArray&) = default;

 private:
  Control& Existing(int index) {
    if (!Contains(index)) {
      throw std::out_of_range("no control array element " + std::to_string(index));
    }
    return *elements_[static_cast<std::size_t>(index)];
  }

  std::optional<Control>& Slot(int index) {
    if (index < 0) {
      throw std::out_of_range("negative control array index");
    }
    if (static_cast<std::size_t>(index) >= elements_.size()) {
      elements_.resize(static_cast<std::size_t>(index) + 1);
    }
    return elements_[static_cast<std::size_t>(index)];
  }

  std::vector<std::optional<Control>> elements_;
  std::size_t count_ = 0;
};

}  // namespace krokvall::ctl
