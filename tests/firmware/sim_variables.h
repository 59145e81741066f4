// UEFI variables: GetVariable, SetVariable, GetNextVariableName.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "efi.h"

namespace sim {

// Holds the variables in one vector whose order is also the enumeration order. set, remove and
// find work on C++ values, while get, next_name and put take the raw pointers of the UEFI calls
// and return status codes.
class Variables {
public:
  struct Variable {
    std::u16string name;
    EFI_GUID guid;
    UINT32 attributes;
    std::vector<uint8_t> data;
  };

  void set(const std::u16string &name, const EFI_GUID &guid, UINT32 attributes,
           const std::vector<uint8_t> &data);
  void remove(const std::u16string &name, const EFI_GUID &guid);
  // The pointer goes into vars_, so a later set, put or remove may leave it dangling.
  const Variable *find(const std::u16string &name, const EFI_GUID &guid) const;
  const std::vector<Variable> &all() const { return vars_; }

  EFI_STATUS get(const CHAR16 *name, const EFI_GUID *guid, UINT32 *attributes, UINTN *size,
                 void *data);
  EFI_STATUS next_name(UINTN *size, CHAR16 *name, EFI_GUID *guid);
  EFI_STATUS put(const CHAR16 *name, const EFI_GUID *guid, UINT32 attributes, UINTN size,
                 const void *data);

private:
  std::vector<Variable> vars_;
};

}  // namespace sim
