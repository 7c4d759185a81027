"""What the tests, the benchmarks and the screenshots stand on, each piece once (docs/testing.md
has the table of which module holds what). CTest puts the folder that holds this package on
PYTHONPATH; the scripts that run outside CTest set PYTHONPATH=tests themselves.

Importing the package imports none of its modules: the engines test, which runs by hand without
a build, takes what it needs and never the facts, which only a build writes.
"""
