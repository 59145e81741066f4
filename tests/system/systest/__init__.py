"""System-test harness: boots images under qemu-system-arm and reads the test kernel's
report. See tests/system/README.md."""
from systest.boards import BOARDS, Board, board
from systest.loader import Loader
from systest.qemu import AAVMF32_CODE, Run, fat_drive, run
from systest.paths import build_dir, test_kernel, test_loader_bin, make_test_kernel, work_dir
from systest.scratch import ScratchTest
from systest.dtb import compile_dts, compile_file_tree
from systest.symbols import symbol_address
from systest.uboot import UBOOT, UBoot, UBootError
