// Reference counting for the objects that implement the object model (WordObjects.h): an
// object starts with one reference, its creator's, and deletes itself when the last goes.
// The count is atomic: a server may release objects from a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>

namespace fv::automation {

template <class Interface>
class RefCounted : public Interface {
 public:
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  RefCounted() = default;
  ~RefCounted() override = default;

 private:
  std::atomic<uint32_t> references_{1};
};

}  // namespace fv::automation
