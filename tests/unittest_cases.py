#!/usr/bin/env python3
"""The cases of a unittest script, one a line, for ctest to run each as a test of its own beside
the others: every class of the script that has test methods (its own or a base class's in the
same script), by its name, which the script's unittest command line takes as it is.

    unittest_cases.py SCRIPT [--by-method CLASS]...

A class named with --by-method is given as one case for each of its test methods instead
(CLASS.test_name), for a class whose tests together run too long for one case.

The script is read, not run, so that this needs nothing the script imports.
"""

import argparse
import ast
import sys


def test_classes(tree):
    """Each class of the module with its test methods, in the order the script has them."""
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}

    def methods(name, seen=()):
        node = classes.get(name)
        if node is None or name in seen:
            return []
        own = [item.name for item in node.body
               if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef))
               and item.name.startswith("test")]
        inherited = []
        for base in node.bases:
            if isinstance(base, ast.Name):
                inherited += [m for m in methods(base.id, (*seen, name)) if m not in own]
        return inherited + own

    return [(name, methods(name)) for name in classes if methods(name)]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("script")
    parser.add_argument("--by-method", action="append", default=[], metavar="CLASS")
    args = parser.parse_args()
    with open(args.script, encoding="utf-8") as f:
        tree = ast.parse(f.read(), args.script)
    classes = test_classes(tree)
    unknown = set(args.by_method) - {name for name, _ in classes}
    if unknown:
        sys.exit(f"{args.script} has no test class {', '.join(sorted(unknown))}")
    for name, methods in classes:
        if name in args.by_method:
            for method in methods:
                print(f"{name}.{method}")
        else:
            print(name)


if __name__ == "__main__":
    main()
