"""Secure boot on real firmware (QEMU virt, AAVMF32 with its variable store as pflash): a
key made at test time is enrolled as PK, KEK and db straight into the store, and boot
options on a FAT volume start three images with "dtb=" in their load options: one
unsigned, one signed by a key db does not hold, one signed by the enrolled key. The
firmware must refuse the first two; the third reports secure boot on, ignores "dtb=" and
boots with the firmware's tree. The same store without PK (setup mode) is the control: the
unsigned image then boots and loads the tree from the file.

The firmware's own shell is refused under secure boot too, so the images are started by
boot options (Boot0100.., BootOrder) written into the store, not by startup.nsh."""
import os
import shutil
import subprocess
import sys
import unittest
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
import systest  # noqa: E402
import varstore as vs  # noqa: E402

VARS = "/usr/share/AAVMF/AAVMF32_VARS.fd"
OWNER = uuid.UUID("6f1c2a9e-3b57-4d08-9e61-2c4a7b0d5e13")
# Where this firmware records, once PK is there, that it enforces secure boot.
SECURE_BOOT_ENABLE_GUID = uuid.UUID("f0a30bc7-af08-4556-99c4-001009c93a44")
DTB_OPTION = "dtb=\\boot\\board.dtb"
# (boot option number, file on the volume, how it is signed)
IMAGES = [(0x100, "unsigned.efi", None), (0x101, "stranger.efi", "stranger"),
          (0x102, "vorel.efi", "enrolled")]


def image():
    path = os.path.join(systest.build_dir(), "images", "boot-small")
    if not os.path.exists(path):
        raise FileNotFoundError("%s is missing: run tools/build target" % path)
    return path


def make_key(directory, name):
    """A self-signed RSA key and certificate: (key.pem, cert.pem, cert DER bytes)."""
    key, cert = (os.path.join(directory, name + ext) for ext in (".key", ".crt"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=test %s key/" % name, "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    der = subprocess.run(["openssl", "x509", "-in", cert, "-outform", "DER"], check=True,
                         capture_output=True).stdout
    return key, cert, der


def pflash(vars_path):
    return ["-drive", "if=pflash,format=raw,unit=0,file=%s,readonly=on" % systest.AAVMF32_CODE,
            "-drive", "if=pflash,format=raw,unit=1,file=%s" % vars_path]


def boot(extra, timeout=60):
    # 512 MiB: all of RAM lies where the test kernel reads the tree and the tables.
    return systest.run("virt-a15", timeout=timeout, extra=["-m", "512"] + extra)


class SecureBoot(systest.ScratchTest):
    SCRATCH_PREFIX = "uefi-sb-"
    SCRATCH_PER_CLASS = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls._prepare()

    @classmethod
    def _prepare(cls):
        keys = {name: make_key(cls.scratch, name) for name in ("enrolled", "stranger")}
        cls.cert = keys["enrolled"][2]
        cls.volume = os.path.join(cls.scratch, "fat")
        os.makedirs(os.path.join(cls.volume, "boot"))
        for _, name, signer in IMAGES:
            out = os.path.join(cls.volume, name)
            if signer is None:
                shutil.copy(image(), out)
            else:
                subprocess.run(["sbsign", "--key", keys[signer][0], "--cert", keys[signer][1],
                                "--output", out, image()], check=True, capture_output=True)
        systest.compile_file_tree(os.path.join(cls.volume, "boot", "board.dtb"), 0x20000000)
        # Debian's store is all zeros: one boot makes the firmware format it.
        cls.formatted = os.path.join(cls.scratch, "formatted.fd")
        shutil.copy(VARS, cls.formatted)
        r = boot(pflash(cls.formatted) + ["-kernel", image()])
        if not r.kernel_ran:
            raise AssertionError("formatting boot failed\n" + r.describe())

    def store(self, name, enroll_pk):
        """A copy of the formatted store with KEK, db (and PK when asked) holding the
        enrolled certificate, and the boot options of IMAGES as the whole boot order."""
        with open(self.formatted, "rb") as f:
            s = vs.VariableStore(f.read())
        certs = vs.signature_list(vs.CERT_X509_GUID, OWNER, [self.cert])
        if enroll_pk:
            s.set("PK", vs.GLOBAL_VARIABLE_GUID, certs, vs.AUTHENTICATED)
        s.set("KEK", vs.GLOBAL_VARIABLE_GUID, certs, vs.AUTHENTICATED)
        s.set("db", vs.IMAGE_SECURITY_DATABASE_GUID, certs, vs.AUTHENTICATED)
        for number, file, _ in IMAGES:
            s.set("Boot%04X" % number, vs.GLOBAL_VARIABLE_GUID,
                  vs.load_option(file, "\\" + file, DTB_OPTION))
        s.set("BootOrder", vs.GLOBAL_VARIABLE_GUID,
              b"".join(n.to_bytes(2, "little") for n, _, _ in IMAGES))
        s.set("Timeout", vs.GLOBAL_VARIABLE_GUID, (0).to_bytes(2, "little"))
        path = os.path.join(self.scratch, name)
        with open(path, "wb") as f:
            f.write(s.image)
        return path

    def bds_line(self, r, what, number):
        """The boot manager's console line that starts with `what` for a boot option."""
        prefix = "BdsDxe: %s Boot%04X " % (what, number)
        lines = [l for l in r.console.splitlines() if prefix in l]
        self.assertTrue(lines, "no %r line\n%s" % (prefix, r.describe()))
        return lines[0]

    def secure_boot_enable(self, path):
        with open(path, "rb") as f:
            return vs.VariableStore(f.read()).get("SecureBootEnable", SECURE_BOOT_ENABLE_GUID)

    def test_enrolled_keys_refuse_what_db_lacks_and_ignore_dtb(self):
        store = self.store("enforcing.fd", True)
        r = boot(pflash(store) + systest.fat_drive(self.volume))
        self.assertEqual(self.secure_boot_enable(store), b"\x01", r.describe())
        # Unsigned, and signed by a key outside db: refused by the firmware.
        for number, _, _ in IMAGES[:2]:
            self.assertIn("Access Denied", self.bds_line(r, "failed to load", number),
                          r.describe())
        self.bds_line(r, "starting", IMAGES[2][0])
        self.assertEqual(r.console.count("Booting Vorel Kernel"), 1, r.describe())
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())
        # The stub saw SecureBoot = 1 (outside setup mode) and ignored "dtb=".
        self.assertIn("UEFI Secure Boot is enabled.", r.console)
        self.assertIn("ERROR: Ignoring DTB from command line.", r.console)
        self.assertIn("Using DTB from configuration table", r.console)
        self.assertNotIn("Using DTB from command line", r.console)
        self.assertEqual(r.report.get("chosen.bootargs"), DTB_OPTION.replace("\\", "\\x5c"))
        self.assertNotIn("chosen.vorel,from-file", r.report, r.describe())

    def test_setup_mode_boots_unsigned_and_loads_the_dtb_file(self):
        store = self.store("setup-mode.fd", False)
        r = boot(pflash(store) + systest.fat_drive(self.volume))
        self.assertIsNone(self.secure_boot_enable(store))
        self.bds_line(r, "starting", IMAGES[0][0])
        self.assertTrue(r.kernel_ran, r.describe())
        self.assertEqual(r.status, 0, r.describe())
        self.assertNotIn("Secure Boot", r.console)
        self.assertNotIn("ERROR", r.console, r.describe())
        self.assertIn("Using DTB from command line", r.console)
        self.assertEqual(r.report.get("chosen.vorel,from-file"), "yes", r.describe())


if __name__ == "__main__":
    unittest.main(verbosity=2)
