#!/usr/bin/env python3
"""The cases of a unittest script, one a line, for ctest to run each as a test of its own beside
the others: every class of the script that has test methods (its own or a base class's in the
same script), by its name, which the script's unittest command line takes as it is.

    unittest_cases.py SCRIPT [--by-method CLASS]...
    unittest_cases.py SCRIPT --values NAME...

A class named with --by-method is given as one case for each of its test methods instead
(CLASS.test_name), for a class whose tests together run too long for one case. With --values it
prints instead the texts that the script's constants NAME hold (a text or a tuple of texts), in
their order: the cases of a script that names them itself (the page storm's phases).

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


def constant_values(tree, names):
    """The texts that the module's constants `names` hold, in their order."""
    constants = {target.id: node.value for node in tree.body if isinstance(node, ast.Assign)
                 for target in node.targets if isinstance(target, ast.Name)}
    values = []
    for name in names:
        if name not in constants:
            raise KeyError(name)
        value = ast.literal_eval(constants[name])
        values += [value] if isinstance(value, str) else list(value)
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("script")
    parser.add_argument("--by-method", action="append", default=[], metavar="CLASS")
    parser.add_argument("--values", nargs="+", metavar="NAME")
    args = parser.parse_args()
    with open(args.script, encoding="utf-8") as f:
        tree = ast.parse(f.read(), args.script)
    if args.values:
        try:
            print("\n".join(constant_values(tree, args.values)))
        except KeyError as error:
            sys.exit(f"{args.script} has no constant {error}")
        return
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
