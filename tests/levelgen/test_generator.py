#!/usr/bin/env python3
"""The generator stops with a message that names the fault, and writes
nothing, when a level's module or builder is missing, when the registry has
a gap or a shared area, or when there is no game driver to fly with."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                     "tools")
sys.path.insert(0, TOOLS)

from levelgen import campaign, registry  # noqa: E402
from levelgen.flight import fmt, frames_of  # noqa: E402


class RegistryChecks(unittest.TestCase):
    def setUp(self):
        self.saved = dict(registry.LEVELS), registry.LEVEL_COUNT

    def tearDown(self):
        registry.LEVELS.clear()
        registry.LEVELS.update(self.saved[0])
        registry.LEVEL_COUNT = self.saved[1]

    def test_bad_registries_name_the_fault(self):
        cases = [
            ("a gap",
             {1: ("basics", "level1", (0, 0), "noon"), 3: ("basics", "level3", (900, 0), "noon")},
             "must run 1..2 without a gap"),
            ("a shared area",
             {1: ("basics", "level1", (0, 0), "noon"), 2: ("basics", "level2", (0, 0), "noon")},
             "levels 1 and 2 share the area"),
        ]
        for label, levels, message in cases:
            with self.subTest(label):
                registry.LEVELS.clear()
                registry.LEVELS.update(levels)
                registry.LEVEL_COUNT = len(levels)
                with self.assertRaises(registry.RegistryError) as e:
                    registry.check_slots()
                self.assertIn(message, str(e.exception))

    def test_missing_builder_and_module(self):
        cases = [
            (("basics", "level99", (0, 0), "noon"), "levelgen/levels/basics.py has no builder level99()"),
            (("nowhere", "level1", (0, 0), "noon"), "its module levelgen/levels/nowhere.py is missing"),
        ]
        for entry, message in cases:
            with self.subTest(entry):
                registry.LEVELS[2] = entry
                with self.assertRaises(registry.RegistryError) as e:
                    campaign.builder_of(2)
                self.assertIn("level 2: " + message, str(e.exception))

    def test_area_outside_the_registry(self):
        with self.assertRaises(registry.RegistryError) as e:
            registry.area_of(registry.LEVEL_COUNT + 1)
        self.assertIn("not in the registry", str(e.exception))


class MissingModule(unittest.TestCase):
    def test_check_fails_without_a_level_module(self):
        # A copy of the generator without the later levels' module.
        with tempfile.TemporaryDirectory() as scratch:
            tools = os.path.join(scratch, "tools")
            shutil.copytree(TOOLS, tools, ignore=shutil.ignore_patterns("__pycache__", "web"))
            os.remove(os.path.join(tools, "levelgen", "levels", "late.py"))
            run = subprocess.run([sys.executable, os.path.join(tools, "gen_gameplay.py"), "--check"],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
            self.assertIn("level 13: its module levelgen/levels/late.py is missing", run.stderr)
            self.assertEqual(run.stdout, "")


class ScriptTimes(unittest.TestCase):
    def test_a_written_wait_runs_the_frames_the_flight_ran(self):
        # Whole frames with and without a short decimal, and times between frames.
        for x in (0.5, 7.5, 91 / 60, 100 / 60, 1 / 60, 65 / 60 - 1e-4, 1.64, 3.1234, 24):
            with self.subTest(x=x):
                self.assertEqual(frames_of(float(fmt(x))), frames_of(x), fmt(x))


class MissingDriver(unittest.TestCase):
    def test_no_driver_is_named(self):
        with tempfile.TemporaryDirectory() as scratch:
            missing = os.path.join(scratch, "updraft")
            run = subprocess.run([sys.executable, os.path.join(TOOLS, "gen_gameplay.py"), "--out", scratch,
                                  "--driver", missing], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 text=True)
            self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
            self.assertIn("no game driver at %s" % missing, run.stderr)
            self.assertEqual(os.listdir(scratch), [])


if __name__ == "__main__":
    unittest.main()

