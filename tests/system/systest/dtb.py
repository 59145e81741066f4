"""Device trees for tests, compiled from source text with dtc."""
import subprocess


def compile_dts(source, path, extra_args=()):
    """Compiles device-tree source text to a blob at path (version 17)."""
    r = subprocess.run(["dtc", "-I", "dts", "-O", "dtb", "-o", path] + list(extra_args),
                       input=source, text=True, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("dtc failed: %s" % r.stderr.strip())
    return path
