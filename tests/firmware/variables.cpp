// Variable store behind GetVariable, GetNextVariableName and SetVariable.
#include <cstring>

#include "tests/firmware/sim_firmware.h"

namespace sim {

namespace {

// Implements the variable store as linear searches over one vector, keyed by name and GUID
// together. The C-style calls turn the name into a string with from_c and then go through find,
// set and remove, so both interfaces see the same data. Enumeration works from the position in the
// vector and keeps no state between calls.
std::u16string from_c(const CHAR16 *s) {
  std::u16string out;
  while (*s)
    out.push_back(*s++);
  return out;
}

}  // namespace

void Variables::set(const std::u16string &name, const EFI_GUID &guid, UINT32 attributes,
                    const std::vector<uint8_t> &data) {
  // Removing first keeps each name and GUID pair unique; a replaced variable moves to the end and
  // so changes its place in the enumeration.
  remove(name, guid);
  vars_.push_back({name, guid, attributes, data});
}

void Variables::remove(const std::u16string &name, const EFI_GUID &guid) {
  for (size_t i = 0; i < vars_.size(); ++i)
    if (vars_[i].name == name && efi_guid_equal(vars_[i].guid, guid)) {
      vars_.erase(vars_.begin() + i);
      return;
    }
}

const Variables::Variable *Variables::find(const std::u16string &name, const EFI_GUID &guid) const {
  for (const Variable &v : vars_)
    if (v.name == name && efi_guid_equal(v.guid, guid))
      return &v;
  return nullptr;
}

EFI_STATUS Variables::get(const CHAR16 *name, const EFI_GUID *guid, UINT32 *attributes, UINTN *size,
                          void *data) {
  if (!name || !guid || !size)
    return EFI_INVALID_PARAMETER;
  const Variable *v = find(from_c(name), *guid);
  if (!v)
    return EFI_NOT_FOUND;
  // Checked before data, so a caller may pass size 0 and null data to learn the length of a
  // non-empty variable.
  if (*size < v->data.size()) {
    *size = v->data.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!data && !v->data.empty())
    return EFI_INVALID_PARAMETER;
  if (!v->data.empty())
    memcpy(data, v->data.data(), v->data.size());
  *size = v->data.size();
  if (attributes)
    *attributes = v->attributes;
  return EFI_SUCCESS;
}

EFI_STATUS Variables::next_name(UINTN *size, CHAR16 *name, EFI_GUID *guid) {
  if (!size || !name || !guid)
    return EFI_INVALID_PARAMETER;
  size_t next = 0;
  if (name[0]) {
    const Variable *cur = find(from_c(name), *guid);
    if (!cur)
      return EFI_INVALID_PARAMETER;
    // find points into vars_, so the difference is the index: the third entry has index 2, and
    // next becomes 3.
    next = (size_t)(cur - vars_.data()) + 1;
  }
  if (next >= vars_.size())
    return EFI_NOT_FOUND;
  const Variable &v = vars_[next];
  // Bytes, with the terminator counted: a 4-character name needs (4 + 1) * 2 = 10.
  UINTN need = (v.name.size() + 1) * sizeof(CHAR16);
  if (*size < need) {
    *size = need;
    return EFI_BUFFER_TOO_SMALL;
  }
  memcpy(name, v.name.c_str(), need);
  *guid = v.guid;
  *size = need;
  return EFI_SUCCESS;
}

EFI_STATUS Variables::put(const CHAR16 *name, const EFI_GUID *guid, UINT32 attributes, UINTN size,
                          const void *data) {
  if (!name || !name[0] || !guid || (size && !data))
    return EFI_INVALID_PARAMETER;
  std::u16string n = from_c(name);
  // Size 0 or no attributes means deletion; find is asked first because remove gives no sign when
  // nothing matches.
  if (size == 0 || attributes == 0) {
    if (!find(n, *guid))
      return EFI_NOT_FOUND;
    remove(n, *guid);
    return EFI_SUCCESS;
  }
  const uint8_t *p = static_cast<const uint8_t *>(data);
  set(n, *guid, attributes, std::vector<uint8_t>(p, p + size));
  return EFI_SUCCESS;
}

}  // namespace sim
