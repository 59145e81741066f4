"""Device trees for tests, compiled from source text with dtc."""
import subprocess


def compile_dts(source, path, extra_args=()):
    """Compiles device-tree source text to a blob at path (version 17)."""
    r = subprocess.run(["dtc", "-I", "dts", "-O", "dtb", "-o", path] + list(extra_args),
                       input=source, text=True, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("dtc failed: %s" % r.stderr.strip())
    return path


def compile_file_tree(path, ram_bytes):
    """A tree to hand over as a "dtb=" file: one memory node of ram_bytes at 0x40000000 and
    "/chosen/vorel,from-file" = "yes", which the test kernel reports, so a test can tell
    this tree from the firmware's."""
    return compile_dts("""/dts-v1/;
/ {
	#address-cells = <2>;
	#size-cells = <2>;
	compatible = "linux,dummy-virt";
	chosen { vorel,from-file = "yes"; };
	memory@40000000 {
		device_type = "memory";
		reg = <0x0 0x40000000 0x0 0x%x>;
	};
};
""" % ram_bytes, path)
