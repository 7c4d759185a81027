#!/usr/bin/env python3
"""The game's core built natively and built for the browser (run under node) answer alike: the
same evaluation of every whole aim point in every game, and the same captions written and read.
"""

import argparse
import difflib
import os
import shutil
import subprocess
import sys


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=100).stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--native", required=True)
    parser.add_argument("--wasm", required=True, help="core_probe.js of the web build")
    parser.add_argument("--node", default="node")
    args = parser.parse_args()
    if not os.path.isfile(args.wasm):
        sys.exit(f"{args.wasm} is missing: run scripts/build-web.sh first.")
    if shutil.which(args.node) is None:
        sys.exit(f"{args.node} is missing: install Debian's nodejs, which runs the web build.")

    failed = False
    for question in ("aim", "captions"):
        native = run([args.native, question])
        wasm = run([args.node, args.wasm, question])
        if not native.strip():
            sys.exit(f"the native probe printed nothing for {question}")
        if native == wasm:
            print(f"{question}: {len(native.splitlines())} answers agree")
            continue
        failed = True
        print(f"{question}: the cores disagree")
        sys.stdout.writelines(difflib.unified_diff(native.splitlines(True), wasm.splitlines(True),
                                                   "native", "wasm", n=0))
        if question == "aim":
            # The first aim point that differs, in the first game that differs.
            for n_line, w_line in zip(native.splitlines(), wasm.splitlines()):
                if n_line != w_line:
                    _, mode, _, points, *_ = n_line.split()
                    dump = ["aim-dump", mode, points]
                    for n_point, w_point in zip(run([args.native, *dump]).splitlines(),
                                                run([args.node, args.wasm, *dump]).splitlines()):
                        if n_point != w_point:
                            print(f"first difference:\n  native {n_point}\n  wasm   {w_point}")
                            break
                    break
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
