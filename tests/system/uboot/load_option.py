"""UEFI boot options (EFI_LOAD_OPTION) and the device paths in them, as the UEFI
specification lays them out: each node is type, subtype and a 16-bit length that counts
the whole node; instances of a multi-instance path end in an end-instance node, the path
in an end-entire node."""
import struct
import uuid

LOAD_OPTION_ACTIVE = 1
INITRD_MEDIA_GUID = "5568e427-68fc-4f3d-ac74-ca555231cc68"


def node(node_type, subtype, data=b""):
    return struct.pack("<BBH", node_type, subtype, 4 + len(data)) + data


def guid_bytes(text):
    return uuid.UUID(text).bytes_le  # the first three fields little-endian


def vendor_hardware(guid, data=b""):
    return node(0x01, 0x04, guid_bytes(guid) + data)


def vendor_media(guid):
    return node(0x04, 0x03, guid_bytes(guid))


def file_path(name):
    """A file-path media node: the name in UTF-16 with its NUL."""
    return node(0x04, 0x04, (name + "\0").encode("utf-16-le"))


END_INSTANCE = node(0x7F, 0x01)
END_ENTIRE = node(0x7F, 0xFF)


def device_path(*instances):
    """A path of one or more instances, each a sequence of nodes."""
    return END_INSTANCE.join(b"".join(i) for i in instances) + END_ENTIRE


def load_option(description, paths, optional_data=b"", attributes=LOAD_OPTION_ACTIVE):
    """Attributes, FilePathListLength, Description (UTF-16 with its NUL), FilePathList,
    OptionalData."""
    return (struct.pack("<IH", attributes, len(paths)) +
            (description + "\0").encode("utf-16-le") + paths + optional_data)


def boot_order(*numbers):
    return struct.pack("<%dH" % len(numbers), *numbers)
