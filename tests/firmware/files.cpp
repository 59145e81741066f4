// Files and volumes: EFI_SIMPLE_FILE_SYSTEM_PROTOCOL and EFI_FILE_PROTOCOL over test data.
#include <cstring>

#include "tests/firmware/sim_files.h"
#include "tests/firmware/sim_firmware.h"

namespace sim {

// proto has to stay the first member: the callbacks receive an EFI_FILE_PROTOCOL pointer and cast
// it straight back to OpenFile.
struct Volume::OpenFile {
  EFI_FILE_PROTOCOL proto;
  Volume *owner;
  const std::u16string *name;  // null for the root directory
  size_t position;
  // Closing only clears this flag. The object stays in handles_, so a second close or a late read
  // can be detected without touching freed memory.
  bool open;
};

Volume::Volume(EFI_HANDLE device) {
  Firmware &fw = Firmware::current();
  // A device passed in is used first, then the one the loaded image came from. If neither exists,
  // a new handle is made and also becomes the image's device, so code that starts from the loaded
  // image finds this volume.
  device_ = device ? device : fw.loaded_image().DeviceHandle;
  if (!device_) {
    device_ = fw.handles().create();
    fw.loaded_image().DeviceHandle = device_;
  }
  fs_.proto.Revision = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION;
  fs_.proto.OpenVolume = open_volume;
  fs_.owner = this;
  const EFI_GUID guid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
  fw.handles().install(&device_, guid, &fs_.proto);
}

Volume::~Volume() {
  // A Volume may be destroyed after the Firmware, and current() aborts when there is none, so
  // existence is checked first.
  if (Firmware::exists()) {
    const EFI_GUID guid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
    Firmware::current().handles().uninstall(device_, guid, &fs_.proto);
  }
}

// The reported size starts equal to the real one. Adding a name again replaces its bytes and
// undoes an earlier set_reported_size.
void Volume::add_file(const std::u16string &name, const std::vector<uint8_t> &bytes) {
  files_[name] = Entry{bytes, bytes.size()};
}

// Changes only what get_info tells the caller; read still works from the stored bytes. A test can
// thus make the two disagree. An unknown name gains an entry, which open will then find.
void Volume::set_reported_size(const std::u16string &name, UINT64 size) {
  files_[name].reported = size;
}

Volume::OpenFile *Volume::new_file(const std::u16string *name) {
  auto f = std::make_unique<OpenFile>();
  f->proto.Revision = EFI_FILE_PROTOCOL_REVISION;
  f->proto.Open = open;
  f->proto.Close = close;
  f->proto.Read = read;
  f->proto.GetInfo = get_info;
  f->owner = this;
  f->name = name;
  f->position = 0;
  f->open = true;
  handles_.push_back(std::move(f));
  // Volume roots count as well as files, so both must be closed for the count to return to zero.
  ++open_count_;
  return handles_.back().get();
}

EFI_STATUS EFIAPI Volume::open_volume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *self,
                                      EFI_FILE_PROTOCOL **root) {
  SIM_ENTER("SimpleFileSystem.OpenVolume");
  Volume *v = reinterpret_cast<Fs *>(self)->owner;
  ++v->volume_opens_;
  *root = &v->new_file(nullptr)->proto;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Volume::open(EFI_FILE_PROTOCOL *self, EFI_FILE_PROTOCOL **out, CHAR16 *name,
                               UINT64 mode, UINT64) {
  SIM_ENTER("File.Open");
  OpenFile *dir = reinterpret_cast<OpenFile *>(self);
  Volume *v = dir->owner;
  std::u16string n;
  for (const CHAR16 *p = name; *p; ++p)
    n.push_back(*p);
  // The name is recorded before any check, so refused and failed opens show up in the log too.
  v->opened_.push_back(n);
  // Only an open root can open files, and only for reading. A null name marks the root.
  if (!dir->open || dir->name || mode != EFI_FILE_MODE_READ)
    return EFI_INVALID_PARAMETER;
  // The name must match a stored one exactly; there is no path parsing or case folding.
  auto it = v->files_.find(n);
  if (it == v->files_.end())
    return EFI_NOT_FOUND;
  *out = &v->new_file(&it->first)->proto;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Volume::close(EFI_FILE_PROTOCOL *self) {
  SIM_ENTER("File.Close");
  OpenFile *f = reinterpret_cast<OpenFile *>(self);
  if (!f->open) {
    Firmware::current().note_error("Close of a file already closed");
    return EFI_INVALID_PARAMETER;
  }
  f->open = false;
  --f->owner->open_count_;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Volume::read(EFI_FILE_PROTOCOL *self, UINTN *size, void *buffer) {
  SIM_ENTER("File.Read");
  OpenFile *f = reinterpret_cast<OpenFile *>(self);
  if (!f->open || !f->name)
    return EFI_INVALID_PARAMETER;
  // Recorded now because *size is overwritten below with the result, and the requested size would
  // be lost.
  f->owner->reads_.push_back({static_cast<const uint8_t *>(buffer), *size});
  const std::vector<uint8_t> &bytes = f->owner->files_[*f->name].bytes;
  // n starts as the bytes left and is then cut to the request. With 10 bytes, position 8 and a
  // request for 4, it becomes 2; the next read gives 0, which marks the end of the file.
  size_t n = bytes.size() - f->position;
  if (*size < n)
    n = *size;
  // A nonzero read_chunk_ forces short reads, so callers have to loop until they have the whole
  // file.
  if (f->owner->read_chunk_ && n > f->owner->read_chunk_)
    n = f->owner->read_chunk_;
  // A read of nothing must not reach memcpy, which does not accept a null buffer even for zero
  // bytes.
  if (n)
    memcpy(buffer, bytes.data() + f->position, n);
  // The position moves by the bytes really copied, not by the size reported. An overstatement
  // distorts the result of one read and is then cleared.
  f->position += n;
  *size = n + f->owner->read_overstatement_;
  f->owner->read_overstatement_ = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Volume::get_info(EFI_FILE_PROTOCOL *self, const EFI_GUID *type, UINTN *size,
                                   void *buffer) {
  SIM_ENTER("File.GetInfo");
  OpenFile *f = reinterpret_cast<OpenFile *>(self);
  const EFI_GUID info_id = EFI_FILE_INFO_ID;
  if (!f->open || !type || !efi_guid_equal(*type, info_id) || !f->name)
    return EFI_UNSUPPORTED;
  const std::u16string &name = *f->name;
  // The name follows the fixed part directly and includes its terminator. A name of 5 characters
  // adds 6 * 2 = 12 bytes to the offset.
  UINTN need = EFI_FILE_INFO_FILENAME_OFFSET + (name.size() + 1) * sizeof(CHAR16);
  if (*size < need) {
    *size = need;
    return EFI_BUFFER_TOO_SMALL;
  }
  EFI_FILE_INFO info{};
  info.Size = need;
  info.FileSize = f->owner->files_[name].reported;
  // Rounds up to a multiple of 512: a reported size of 1000 gives 1511 & ~511 = 1024, and 1024
  // stays 1024.
  info.PhysicalSize = (info.FileSize + 511) & ~511ull;
  // Only the fixed fields are copied from the local struct; the variable-length name is then
  // written right behind them in the caller's buffer.
  memcpy(buffer, &info, EFI_FILE_INFO_FILENAME_OFFSET);
  memcpy(static_cast<uint8_t *>(buffer) + EFI_FILE_INFO_FILENAME_OFFSET, name.c_str(),
         (name.size() + 1) * sizeof(CHAR16));
  *size = need;
  return EFI_SUCCESS;
}

}  // namespace sim
