// EFI_BOOT_SERVICES, every member in the order of the UEFI specification.
#pragma once

#include "efi/device_path.h"
#include "efi/memory.h"
#include "efi/status.h"
#include "efi/types.h"

// Describes the firmware's boot services as a table of function pointers, which a UEFI program
// calls through after receiving the table from the firmware. The constants and function types come
// first, then the structure that puts each pointer in its slot. Slots are found by offset alone,
// so the order and size of the members are a binary contract, and the assertions at the end stop
// the build if it is broken. The services are available only until ExitBootServices succeeds.
#define EFI_BOOT_SERVICES_SIGNATURE 0x56524553544f4f42ull

// Task priority levels.
#define TPL_APPLICATION 4
// A larger number is a higher priority: code running at one level holds back notifications queued
// at that level or below.
#define TPL_CALLBACK 8
#define TPL_NOTIFY 16
#define TPL_HIGH_LEVEL 31

// Event types.
#define EVT_TIMER 0x80000000u
#define EVT_RUNTIME 0x40000000u
#define EVT_NOTIFY_WAIT 0x00000100u
#define EVT_NOTIFY_SIGNAL 0x00000200u
// Contains the EVT_NOTIFY_SIGNAL bit (0x200) plus a low bit that selects the occasion, so compare
// the whole value instead of testing single bits.
#define EVT_SIGNAL_EXIT_BOOT_SERVICES 0x00000201u
#define EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE 0x60000202u

// The fixed UINT32 base makes these constants four bytes wide whatever enum size the compiler is
// set to use.
enum : UINT32 {
  TimerCancel = 0,
  TimerPeriodic = 1,
  TimerRelative = 2,
};

// The choice decides which LocateHandle arguments count: ByProtocol uses Protocol,
// ByRegisterNotify uses SearchKey, and AllHandles uses neither.
enum : UINT32 {
  AllHandles = 0,
  ByRegisterNotify = 1,
  ByProtocol = 2,
};

enum : UINT32 {
  EFI_NATIVE_INTERFACE = 0,
};

// Each open mode is a separate bit. A driver that wants sole use combines two of them: BY_DRIVER |
// EXCLUSIVE is 0x30.
#define EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL 0x00000001u
#define EFI_OPEN_PROTOCOL_GET_PROTOCOL 0x00000002u
#define EFI_OPEN_PROTOCOL_TEST_PROTOCOL 0x00000004u
#define EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER 0x00000008u
#define EFI_OPEN_PROTOCOL_BY_DRIVER 0x00000010u
#define EFI_OPEN_PROTOCOL_EXCLUSIVE 0x00000020u

// The firmware calls this function, so an implementation must be declared EFIAPI as well, or the
// two sides may disagree on how arguments are passed.
typedef void(EFIAPI *EFI_EVENT_NOTIFY)(EFI_EVENT Event, void *Context);

struct EFI_OPEN_PROTOCOL_INFORMATION_ENTRY {
  EFI_HANDLE AgentHandle;
  EFI_HANDLE ControllerHandle;
  UINT32 Attributes;
  UINT32 OpenCount;
};

// Returns the previous level, which the caller keeps and hands to RestoreTPL; the two calls belong
// in pairs.
typedef EFI_TPL(EFIAPI *EFI_RAISE_TPL)(EFI_TPL NewTpl);
typedef void(EFIAPI *EFI_RESTORE_TPL)(EFI_TPL OldTpl);

// Pages counts 4 KiB units, so 64 KiB is 16. Memory is read as well as written: for allocation by
// address or below a limit it must hold that address before the call.
typedef EFI_STATUS(EFIAPI *EFI_ALLOCATE_PAGES)(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType,
                                               UINTN Pages, EFI_PHYSICAL_ADDRESS *Memory);
typedef EFI_STATUS(EFIAPI *EFI_FREE_PAGES)(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages);
// MemoryMapSize is in bytes and goes both ways: a buffer that is too small fails, and the needed
// size comes back. Step through the result by the returned DescriptorSize, not by sizeof, since
// firmware may use longer descriptors. MapKey identifies this state of the map for
// ExitBootServices.
typedef EFI_STATUS(EFIAPI *EFI_GET_MEMORY_MAP)(UINTN *MemoryMapSize,
                                               EFI_MEMORY_DESCRIPTOR *MemoryMap, UINTN *MapKey,
                                               UINTN *DescriptorSize, UINT32 *DescriptorVersion);
typedef EFI_STATUS(EFIAPI *EFI_ALLOCATE_POOL)(EFI_MEMORY_TYPE PoolType, UINTN Size, void **Buffer);
typedef EFI_STATUS(EFIAPI *EFI_FREE_POOL)(void *Buffer);

typedef EFI_STATUS(EFIAPI *EFI_CREATE_EVENT)(UINT32 Type, EFI_TPL NotifyTpl,
                                             EFI_EVENT_NOTIFY NotifyFunction, void *NotifyContext,
                                             EFI_EVENT *Event);
// TriggerTime is in units of 100 ns: one second is 10,000,000.
typedef EFI_STATUS(EFIAPI *EFI_SET_TIMER)(EFI_EVENT Event, EFI_TIMER_DELAY Type,
                                          UINT64 TriggerTime);
typedef EFI_STATUS(EFIAPI *EFI_WAIT_FOR_EVENT)(UINTN NumberOfEvents, EFI_EVENT *Event,
                                               UINTN *Index);
typedef EFI_STATUS(EFIAPI *EFI_SIGNAL_EVENT)(EFI_EVENT Event);
typedef EFI_STATUS(EFIAPI *EFI_CLOSE_EVENT)(EFI_EVENT Event);
typedef EFI_STATUS(EFIAPI *EFI_CHECK_EVENT)(EFI_EVENT Event);

// Handle is a pointer because a null handle behind it asks for a new one, which is written back;
// the uninstall call takes the handle itself.
typedef EFI_STATUS(EFIAPI *EFI_INSTALL_PROTOCOL_INTERFACE)(EFI_HANDLE *Handle,
                                                           const EFI_GUID *Protocol,
                                                           EFI_INTERFACE_TYPE InterfaceType,
                                                           void *Interface);
typedef EFI_STATUS(EFIAPI *EFI_REINSTALL_PROTOCOL_INTERFACE)(EFI_HANDLE Handle,
                                                             const EFI_GUID *Protocol,
                                                             void *OldInterface,
                                                             void *NewInterface);
typedef EFI_STATUS(EFIAPI *EFI_UNINSTALL_PROTOCOL_INTERFACE)(EFI_HANDLE Handle,
                                                             const EFI_GUID *Protocol,
                                                             void *Interface);
typedef EFI_STATUS(EFIAPI *EFI_HANDLE_PROTOCOL)(EFI_HANDLE Handle, const EFI_GUID *Protocol,
                                                void **Interface);
// The value returned through Registration is what LocateHandle later takes as SearchKey with
// ByRegisterNotify.
typedef EFI_STATUS(EFIAPI *EFI_REGISTER_PROTOCOL_NOTIFY)(const EFI_GUID *Protocol, EFI_EVENT Event,
                                                         void **Registration);
// BufferSize is in bytes, not handles: three handles need 12 bytes on a 32-bit machine.
typedef EFI_STATUS(EFIAPI *EFI_LOCATE_HANDLE)(EFI_LOCATE_SEARCH_TYPE SearchType,
                                              const EFI_GUID *Protocol, void *SearchKey,
                                              UINTN *BufferSize, EFI_HANDLE *Buffer);
// DevicePath is moved forward to the part that the found device did not match, so keep a copy of
// the pointer if the start is still needed.
typedef EFI_STATUS(EFIAPI *EFI_LOCATE_DEVICE_PATH)(const EFI_GUID *Protocol,
                                                   EFI_DEVICE_PATH_PROTOCOL **DevicePath,
                                                   EFI_HANDLE *Device);
typedef EFI_STATUS(EFIAPI *EFI_INSTALL_CONFIGURATION_TABLE)(const EFI_GUID *Guid, void *Table);

typedef EFI_STATUS(EFIAPI *EFI_IMAGE_LOAD)(BOOLEAN BootPolicy, EFI_HANDLE ParentImageHandle,
                                           EFI_DEVICE_PATH_PROTOCOL *DevicePath, void *SourceBuffer,
                                           UINTN SourceSize, EFI_HANDLE *ImageHandle);
typedef EFI_STATUS(EFIAPI *EFI_IMAGE_START)(EFI_HANDLE ImageHandle, UINTN *ExitDataSize,
                                            CHAR16 **ExitData);
typedef EFI_STATUS(EFIAPI *EFI_EXIT)(EFI_HANDLE ImageHandle, EFI_STATUS ExitStatus,
                                     UINTN ExitDataSize, CHAR16 *ExitData);
typedef EFI_STATUS(EFIAPI *EFI_IMAGE_UNLOAD)(EFI_HANDLE ImageHandle);
// Fails if MapKey is out of date. An allocation after GetMemoryMap can change the map, so fetch
// the map last, and fetch it again before another attempt.
typedef EFI_STATUS(EFIAPI *EFI_EXIT_BOOT_SERVICES)(EFI_HANDLE ImageHandle, UINTN MapKey);

typedef EFI_STATUS(EFIAPI *EFI_GET_NEXT_MONOTONIC_COUNT)(UINT64 *Count);
// Microseconds here, unlike the 100 ns units of SetTimer.
typedef EFI_STATUS(EFIAPI *EFI_STALL)(UINTN Microseconds);
// Timeout is in seconds, and 0 switches the watchdog off.
typedef EFI_STATUS(EFIAPI *EFI_SET_WATCHDOG_TIMER)(UINTN Timeout, UINT64 WatchdogCode,
                                                   UINTN DataSize, CHAR16 *WatchdogData);

typedef EFI_STATUS(EFIAPI *EFI_CONNECT_CONTROLLER)(EFI_HANDLE ControllerHandle,
                                                   EFI_HANDLE *DriverImageHandle,
                                                   EFI_DEVICE_PATH_PROTOCOL *RemainingDevicePath,
                                                   BOOLEAN Recursive);
typedef EFI_STATUS(EFIAPI *EFI_DISCONNECT_CONTROLLER)(EFI_HANDLE ControllerHandle,
                                                      EFI_HANDLE DriverImageHandle,
                                                      EFI_HANDLE ChildHandle);

typedef EFI_STATUS(EFIAPI *EFI_OPEN_PROTOCOL)(EFI_HANDLE Handle, const EFI_GUID *Protocol,
                                              void **Interface, EFI_HANDLE AgentHandle,
                                              EFI_HANDLE ControllerHandle, UINT32 Attributes);
typedef EFI_STATUS(EFIAPI *EFI_CLOSE_PROTOCOL)(EFI_HANDLE Handle, const EFI_GUID *Protocol,
                                               EFI_HANDLE AgentHandle, EFI_HANDLE ControllerHandle);
// The entry array is allocated by the firmware and belongs to the caller, who releases it with
// FreePool.
typedef EFI_STATUS(EFIAPI *EFI_OPEN_PROTOCOL_INFORMATION)(
    EFI_HANDLE Handle, const EFI_GUID *Protocol, EFI_OPEN_PROTOCOL_INFORMATION_ENTRY **EntryBuffer,
    UINTN *EntryCount);

typedef EFI_STATUS(EFIAPI *EFI_PROTOCOLS_PER_HANDLE)(EFI_HANDLE Handle, EFI_GUID ***ProtocolBuffer,
                                                     UINTN *ProtocolBufferCount);
// Allocates the handle array itself, unlike LocateHandle. NoHandles is a count, not a byte size,
// and the caller frees the array with FreePool.
typedef EFI_STATUS(EFIAPI *EFI_LOCATE_HANDLE_BUFFER)(EFI_LOCATE_SEARCH_TYPE SearchType,
                                                     const EFI_GUID *Protocol, void *SearchKey,
                                                     UINTN *NoHandles, EFI_HANDLE **Buffer);
typedef EFI_STATUS(EFIAPI *EFI_LOCATE_PROTOCOL)(const EFI_GUID *Protocol, void *Registration,
                                                void **Interface);
// The variable part is pairs of GUID pointer and interface pointer, ended by a null pointer in a
// GUID's place. The compiler cannot check the pairs, and without the terminator the firmware reads
// past the arguments.
typedef EFI_STATUS(EFIAPI *EFI_INSTALL_MULTIPLE_PROTOCOL_INTERFACES)(EFI_HANDLE *Handle, ...);
typedef EFI_STATUS(EFIAPI *EFI_UNINSTALL_MULTIPLE_PROTOCOL_INTERFACES)(EFI_HANDLE Handle, ...);

typedef EFI_STATUS(EFIAPI *EFI_CALCULATE_CRC32)(void *Data, UINTN DataSize, UINT32 *Crc32);

typedef void(EFIAPI *EFI_COPY_MEM)(void *Destination, void *Source, UINTN Length);
// Size comes before Value, the reverse of memset; swapped arguments would still compile.
typedef void(EFIAPI *EFI_SET_MEM)(void *Buffer, UINTN Size, UINT8 Value);

// Adds EventGroup to CreateEvent: signalling one event of a group signals the others in it too.
typedef EFI_STATUS(EFIAPI *EFI_CREATE_EVENT_EX)(UINT32 Type, EFI_TPL NotifyTpl,
                                                EFI_EVENT_NOTIFY NotifyFunction,
                                                const void *NotifyContext,
                                                const EFI_GUID *EventGroup, EFI_EVENT *Event);

// Members must not be reordered, removed or inserted: a call through a shifted slot would reach a
// different service with the wrong arguments.
struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER Hdr;

  EFI_RAISE_TPL RaiseTPL;
  EFI_RESTORE_TPL RestoreTPL;

  EFI_ALLOCATE_PAGES AllocatePages;
  EFI_FREE_PAGES FreePages;
  EFI_GET_MEMORY_MAP GetMemoryMap;
  EFI_ALLOCATE_POOL AllocatePool;
  EFI_FREE_POOL FreePool;

  EFI_CREATE_EVENT CreateEvent;
  EFI_SET_TIMER SetTimer;
  EFI_WAIT_FOR_EVENT WaitForEvent;
  EFI_SIGNAL_EVENT SignalEvent;
  EFI_CLOSE_EVENT CloseEvent;
  EFI_CHECK_EVENT CheckEvent;

  EFI_INSTALL_PROTOCOL_INTERFACE InstallProtocolInterface;
  EFI_REINSTALL_PROTOCOL_INTERFACE ReinstallProtocolInterface;
  EFI_UNINSTALL_PROTOCOL_INTERFACE UninstallProtocolInterface;
  EFI_HANDLE_PROTOCOL HandleProtocol;
  // Unused, but it holds its slot. Without it LocateHandle would move from 0x64 to 0x60 on 32-bit,
  // and every later member would move with it.
  void *Reserved;
  EFI_REGISTER_PROTOCOL_NOTIFY RegisterProtocolNotify;
  EFI_LOCATE_HANDLE LocateHandle;
  EFI_LOCATE_DEVICE_PATH LocateDevicePath;
  EFI_INSTALL_CONFIGURATION_TABLE InstallConfigurationTable;

  EFI_IMAGE_LOAD LoadImage;
  EFI_IMAGE_START StartImage;
  EFI_EXIT Exit;
  EFI_IMAGE_UNLOAD UnloadImage;
  EFI_EXIT_BOOT_SERVICES ExitBootServices;

  EFI_GET_NEXT_MONOTONIC_COUNT GetNextMonotonicCount;
  EFI_STALL Stall;
  EFI_SET_WATCHDOG_TIMER SetWatchdogTimer;

  EFI_CONNECT_CONTROLLER ConnectController;
  EFI_DISCONNECT_CONTROLLER DisconnectController;

  EFI_OPEN_PROTOCOL OpenProtocol;
  EFI_CLOSE_PROTOCOL CloseProtocol;
  EFI_OPEN_PROTOCOL_INFORMATION OpenProtocolInformation;

  EFI_PROTOCOLS_PER_HANDLE ProtocolsPerHandle;
  EFI_LOCATE_HANDLE_BUFFER LocateHandleBuffer;
  EFI_LOCATE_PROTOCOL LocateProtocol;
  EFI_INSTALL_MULTIPLE_PROTOCOL_INTERFACES InstallMultipleProtocolInterfaces;
  EFI_UNINSTALL_MULTIPLE_PROTOCOL_INTERFACES UninstallMultipleProtocolInterfaces;

  EFI_CALCULATE_CRC32 CalculateCrc32;

  EFI_COPY_MEM CopyMem;
  EFI_SET_MEM SetMem;
  EFI_CREATE_EVENT_EX CreateEventEx;
};

// Layout: the header, then 44 pointer-sized members.
static_assert(sizeof(EFI_BOOT_SERVICES) == 24 + 44 * sizeof(void *), "EFI_BOOT_SERVICES size");
// Sixteen pointers precede this one, so a slip among the earlier members shows here, and one
// between here and ExitBootServices shows in the next check.
static_assert(offsetof(EFI_BOOT_SERVICES, HandleProtocol) == 24 + 16 * sizeof(void *),
              "HandleProtocol");
static_assert(offsetof(EFI_BOOT_SERVICES, ExitBootServices) == 24 + 26 * sizeof(void *),
              "ExitBootServices");
// Index 43 of 44 slots: together with the size check this proves that CreateEventEx is the last
// member.
static_assert(offsetof(EFI_BOOT_SERVICES, CreateEventEx) == 24 + 43 * sizeof(void *),
              "CreateEventEx");
#if UINTPTR_MAX == 0xffffffffu
// 24 + 44 * 4 = 200. The offsets below follow the same sum: AllocatePages has two pointers before
// it, so 24 + 2 * 4 = 32 = 0x20.
static_assert(sizeof(EFI_BOOT_SERVICES) == 200, "EFI_BOOT_SERVICES 32-bit size");
static_assert(offsetof(EFI_BOOT_SERVICES, AllocatePages) == 0x20, "AllocatePages");
static_assert(offsetof(EFI_BOOT_SERVICES, GetMemoryMap) == 0x28, "GetMemoryMap");
static_assert(offsetof(EFI_BOOT_SERVICES, AllocatePool) == 0x2c, "AllocatePool");
static_assert(offsetof(EFI_BOOT_SERVICES, HandleProtocol) == 0x58, "HandleProtocol");
static_assert(offsetof(EFI_BOOT_SERVICES, LocateHandle) == 0x64, "LocateHandle");
static_assert(offsetof(EFI_BOOT_SERVICES, InstallConfigurationTable) == 0x6c,
              "InstallConfigurationTable");
static_assert(offsetof(EFI_BOOT_SERVICES, ExitBootServices) == 0x80, "ExitBootServices");
static_assert(offsetof(EFI_BOOT_SERVICES, Stall) == 0x88, "Stall");
static_assert(offsetof(EFI_BOOT_SERVICES, DisconnectController) == 0x94, "DisconnectController");
static_assert(offsetof(EFI_BOOT_SERVICES, LocateProtocol) == 0xac, "LocateProtocol");
#endif
