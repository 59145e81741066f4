"""Writes variables straight into a formatted firmware variable store (the pflash file of
the UEFI variables): a firmware-volume header, the authenticated variable-store header, then
variable records, each an AUTHENTICATED_VARIABLE_HEADER followed by its UTF-16 name and its
data, 4-byte aligned, in erased (0xFF) flash. Also the payloads written here: signature
lists for PK, KEK and db, and boot options."""
import struct
import uuid

NV_DATA_FV_GUID = uuid.UUID("fff12b8d-7696-4c8b-a985-2747075b4f50")
AUTH_VARIABLE_STORE_GUID = uuid.UUID("aaf32c78-947b-439a-a180-2e144ec37792")
GLOBAL_VARIABLE_GUID = uuid.UUID("8be4df61-93ca-11d2-aa0d-00e098032b8c")
IMAGE_SECURITY_DATABASE_GUID = uuid.UUID("d719b2cb-3d3a-4596-a3bc-dad00e67656f")
CERT_X509_GUID = uuid.UUID("a5c059a1-94e4-4aa7-87b5-ab155c2bf072")

NON_VOLATILE, BOOTSERVICE_ACCESS, RUNTIME_ACCESS = 0x1, 0x2, 0x4
TIME_BASED_AUTHENTICATED_WRITE_ACCESS = 0x20
PLAIN = NON_VOLATILE | BOOTSERVICE_ACCESS | RUNTIME_ACCESS
AUTHENTICATED = PLAIN | TIME_BASED_AUTHENTICATED_WRITE_ACCESS

FV_SIGNATURE = b"_FVH"
STORE_FORMATTED, STORE_HEALTHY = 0x5A, 0xFE
START_ID, VAR_ADDED, VAR_DELETED = 0x55AA, 0x3F, 0x3D
STORE_HEADER = struct.Struct("<16sIBB6x")  # Signature, Size, Format, State
# StartId, State, Reserved, Attributes, MonotonicCount, TimeStamp (EFI_TIME), PubKeyIndex,
# NameSize, DataSize, VendorGuid
VAR_HEADER = struct.Struct("<HBBIQ16sIII16s")
LOAD_OPTION_ACTIVE = 1


def efi_time(year, month, day):
    # Year, Month, Day, Hour, Minute, Second, Pad1, Nanosecond, TimeZone, Daylight, Pad2
    return struct.pack("<HBBBBBBIhBB", year, month, day, 0, 0, 0, 0, 0, 0, 0, 0)


def signature_list(sig_type, owner, entries):
    """An EFI_SIGNATURE_LIST of equally sized entries, each an EFI_SIGNATURE_DATA (the
    owner's GUID, then the entry)."""
    size = 16 + len(entries[0])
    assert all(16 + len(e) == size for e in entries)
    head = struct.pack("<16sIII", sig_type.bytes_le, 28 + size * len(entries), 0, size)
    return head + b"".join(owner.bytes_le + e for e in entries)


def load_option(description, file_path, options=""):
    """An EFI_LOAD_OPTION whose device path is one file-path node (a short-form path the
    boot manager looks for on every file system), with UTF-16 load options."""
    node = (file_path + "\0").encode("utf-16-le")
    path = struct.pack("<BBH", 4, 4, 4 + len(node)) + node + struct.pack("<BBH", 0x7F, 0xFF, 4)
    return (struct.pack("<IH", LOAD_OPTION_ACTIVE, len(path)) +
            (description + "\0").encode("utf-16-le") + path + options.encode("utf-16-le"))


class VariableStore:
    """The variable store inside a formatted pflash image."""

    def __init__(self, image):
        self.image = bytearray(image)
        if self.image[40:44] != FV_SIGNATURE or self.image[16:32] != NV_DATA_FV_GUID.bytes_le:
            raise ValueError("no formatted variable volume (the firmware formats it at boot)")
        self.start = struct.unpack_from("<H", self.image, 48)[0]  # the volume's HeaderLength
        sig, self.size, fmt, state = STORE_HEADER.unpack_from(self.image, self.start)
        if (sig != AUTH_VARIABLE_STORE_GUID.bytes_le or fmt != STORE_FORMATTED or
                state != STORE_HEALTHY):
            raise ValueError("the variable store is not a healthy authenticated store")

    def _records(self):
        """(offset, end, state, name, guid, data) of every record, deleted ones too."""
        off, end = self.start + STORE_HEADER.size, self.start + self.size
        while off + VAR_HEADER.size <= end:
            sid, state, _, _, _, _, _, nsize, dsize, guid = VAR_HEADER.unpack_from(self.image, off)
            if sid != START_ID:
                return
            name_at = off + VAR_HEADER.size
            data_at = name_at + nsize
            rec_end = (data_at + dsize + 3) & ~3
            yield (off, rec_end, state, self.image[name_at:data_at].decode("utf-16-le")[:-1],
                   uuid.UUID(bytes_le=bytes(guid)), bytes(self.image[data_at:data_at + dsize]))
            off = rec_end

    def get(self, name, guid):
        """The data of the live variable, or None."""
        for _, _, state, n, g, data in self._records():
            if n == name and g == guid and state == VAR_ADDED:
                return data
        return None

    def delete(self, name, guid):
        """Marks the live record deleted (flash only clears bits); absent is no error."""
        for off, _, state, n, g, _ in self._records():
            if n == name and g == guid and state == VAR_ADDED:
                self.image[off + 2] = VAR_DELETED

    def set(self, name, guid, data, attrs=PLAIN, timestamp=efi_time(2026, 1, 1)):
        """Appends a record in the free space, replacing a live one of that name."""
        self.delete(name, guid)
        raw_name = (name + "\0").encode("utf-16-le")
        rec = VAR_HEADER.pack(START_ID, VAR_ADDED, 0, attrs, 0, timestamp, 0, len(raw_name),
                              len(data), guid.bytes_le) + raw_name + data
        off = max((r[1] for r in self._records()), default=self.start + STORE_HEADER.size)
        if off + len(rec) > self.start + self.size or \
                any(b != 0xFF for b in self.image[off:off + len(rec)]):
            raise ValueError("no free space for %s" % name)
        self.image[off:off + len(rec)] = rec
