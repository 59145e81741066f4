// The first 4 KiB of the image: image_entry_header, which a boot loader reads and executes,
// and the PE/COFF headers through which UEFI firmware loads the same file.
//
// The image is linked at 0, so "sym - image_entry_header" is the link address (and file
// offset) of sym; the linker resolves these PC-relative words, which need no relocation.
#include "asm_func.h"
#include "image_layout.h"

	.syntax unified
	.arm
	.section .head.image_entry_header, "ax"

#define AT(sym) ((sym) - image_entry_header)
#define TEXT_SIZE (AT(_data_start) - IMAGE_HEADERS_SIZE)  // code and read-only data
#define PE_DATA_DIRECTORIES 6  // all empty

	object image_entry_header
	.word MZ_INSTRUCTION		// "MZ"; EOR r5, r5, #0x4D000
	.word MZ_INSTRUCTION		// undoes the first
	.rept 6
	mov r0, r0
	.endr
	b boot_entry			// 0x20
	.word ENTRY_HEADER_MAGIC	// header_magic
	.word 0				// header_start: position independent
	.word AT(header_end)		// header_end: the file's size
	.word ENDIAN_MARK		// header_endian_mark
	.word EXT_TABLE_MAGIC		// header_ext_magic
	.word AT(ext_table)		// header_ext_offset
	.word PE_HEADER_OFFSET		// header_pe_offset, also the DOS e_lfanew

pe_header:				// 0x40
	.ascii "PE\0\0"
	.short 0x01C2			// Machine: ARM Thumb-2 little-endian (UEFI ARM)
	.short 2			// NumberOfSections
	.word 0, 0, 0			// TimeDateStamp, PointerToSymbolTable, NumberOfSymbols
	.short section_table - optional_header	// SizeOfOptionalHeader
	.short 0x0306			// executable, line numbers and debug information stripped, 32-bit

optional_header:			// 0x58
	.short 0x010B			// PE32
	.byte 2, 20			// linker version
	.word TEXT_SIZE			// SizeOfCode
	.word AT(_pe_data_size)		// SizeOfInitializedData
	.word 0				// SizeOfUninitializedData
	.word AT(uefi_entry_point)	// AddressOfEntryPoint
	.word IMAGE_HEADERS_SIZE	// BaseOfCode
	.word AT(_data_start)		// BaseOfData
	.word 0				// ImageBase
	.word EFI_PAGE_SIZE		// SectionAlignment
	.word PE_FILE_ALIGNMENT		// FileAlignment
	.short 0, 0			// operating-system version
	.short 1, 0			// image version
	.short 0, 0			// subsystem version
	.word 0				// Win32VersionValue
	.word AT(_pe_image_end)		// SizeOfImage
	.word IMAGE_HEADERS_SIZE	// SizeOfHeaders
	.word 0				// CheckSum
	.short 10			// Subsystem: EFI application
	.short 0			// DllCharacteristics
	.word 0, 0, 0, 0		// stack and heap reserve and commit
	.word 0				// LoaderFlags
	.word PE_DATA_DIRECTORIES	// NumberOfRvaAndSizes
	.rept PE_DATA_DIRECTORIES
	.word 0, 0			// export, import, resource, exception, certificate, base relocation
	.endr

section_table:				// 0xE8
	.ascii ".text\0\0\0"
	.word TEXT_SIZE			// VirtualSize
	.word IMAGE_HEADERS_SIZE	// VirtualAddress
	.word TEXT_SIZE			// SizeOfRawData
	.word IMAGE_HEADERS_SIZE	// PointerToRawData
	.word 0, 0			// PointerToRelocations, PointerToLinenumbers
	.short 0, 0			// NumberOfRelocations, NumberOfLinenumbers
	.word 0x60000020		// code, execute, read

	.ascii ".data\0\0\0"		// 0x110
	.word AT(_pe_data_size)		// VirtualSize: initialised and zero data, stack, arena
	.word AT(_data_start)		// VirtualAddress
	.word IMAGE_DATA_FILE_SIZE	// SizeOfRawData
	.word AT(_data_start)		// PointerToRawData
	.word 0, 0
	.short 0, 0
	.word 0xC0000040		// initialised data, read, write
	endobject image_entry_header
