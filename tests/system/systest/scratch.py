"""The scratch directory of a system test."""
import shutil
import unittest

from systest.paths import work_dir


class ScratchTest(unittest.TestCase):
    """A test case with `scratch`, a fresh directory removed when the test is done: one for
    each test, or with SCRATCH_PER_CLASS one for the whole class, made before the subclass's
    setUpClass does its own work (which must call super().setUpClass() first)."""
    SCRATCH_PREFIX = "systest-"
    SCRATCH_PER_CLASS = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if cls.SCRATCH_PER_CLASS:
            cls.scratch = work_dir(cls.SCRATCH_PREFIX)
            cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)

    def setUp(self):
        super().setUp()
        if not self.SCRATCH_PER_CLASS:
            self.scratch = work_dir(self.SCRATCH_PREFIX)
            self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
