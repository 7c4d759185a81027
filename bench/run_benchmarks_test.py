#!/usr/bin/env python3
"""The benchmark driver's table of targets: which figures each row holds for, and its limits."""

import unittest

import run_benchmarks

ROWS = [
    ("core_tick_ns", "tick", "<=", 100),
    ("{p}_{ms}ms_ticks_ratio", "ticks", ">=", 0.99),
    ("{p}_{ms}ms_paints_per_s", "paints", "<=", "{p}_{ms}ms_ticks_per_s"),
    ("{p}_{ms}ms_cpu_percent_vs_floor", "floor", "<=", 1.2),
]


class CheckTargets(unittest.TestCase):
    def check(self, figures):
        saved = run_benchmarks.TARGETS
        run_benchmarks.TARGETS = ROWS
        try:
            return {(row[0], row[1]): row for row in run_benchmarks.check_targets(figures)}
        finally:
            run_benchmarks.TARGETS = saved

    def test_a_row_holds_for_every_platform_and_interval_but_not_the_references(self):
        rows = self.check({
            "xcb_1ms_ticks_ratio": 1.0, "offscreen_25ms_ticks_ratio": 0.98,
            "xcb_baseline_1ms_ticks_ratio": 0.5, "xcb_floor_1ms_ticks_ratio": 0.5,
            "web_25ms_cpu_percent_vs_floor": 1.25, "xcb_25ms_cpu_percent_vs_floor": 1.2,
        })
        self.assertTrue(rows[("xcb_1ms_ticks_ratio", "ticks")][4])
        self.assertFalse(rows[("offscreen_25ms_ticks_ratio", "ticks")][4])
        self.assertTrue(rows[("xcb_25ms_cpu_percent_vs_floor", "floor")][4])  # at the limit
        names = {name for name, _ in rows}
        self.assertNotIn("xcb_baseline_1ms_ticks_ratio", names)
        self.assertNotIn("xcb_floor_1ms_ticks_ratio", names)
        self.assertNotIn("web_25ms_cpu_percent_vs_floor", names)

    def test_a_limit_named_by_key_is_read_at_the_same_platform_and_interval(self):
        rows = self.check({
            "xcb_1ms_paints_per_s": 57, "xcb_1ms_ticks_per_s": 1000,
            "xcb_25ms_paints_per_s": 41, "xcb_25ms_ticks_per_s": 40,
        })
        self.assertEqual(rows[("xcb_1ms_paints_per_s", "paints")][3:], ("<= 1000", True))
        self.assertEqual(rows[("xcb_25ms_paints_per_s", "paints")][3:], ("<= 40", False))

    def test_a_target_nothing_measured_is_reported_as_such(self):
        rows = self.check({"core_tick_ns": 101})
        self.assertFalse(rows[("core_tick_ns", "tick")][4])
        self.assertIsNone(rows[("{p}_{ms}ms_ticks_ratio", "ticks")][4])
        self.assertIsNone(rows[("{p}_{ms}ms_cpu_percent_vs_floor", "floor")][4])


if __name__ == "__main__":
    unittest.main()
