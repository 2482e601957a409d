"""Every public name of the package has a numpydoc docstring that names its parameters and what
it returns, as numpydoc's own validator judges it.

What is checked:
- the classes and functions of ``tembrix2.__all__`` (its constants, tuples of names, carry no
  docstring of their own), every public method and property of those classes (those a class
  of the package defines or inherits from another of the package's classes), and the public
  classes and functions of ``tembrix2.plot``, ``tembrix2.runfiles`` and every module of
  ``tembrix2.sweep`` (those the module defines itself, not those it imports);
- GL08 (no docstring) for every one of them;
- for functions and methods PR01 (a parameter not documented), PR02 (a documented parameter
  that is not one) and RT01 (no Returns section). numpydoc raises RT01 only for a function that
  can return a value (a ``return`` with something other than None), never for a property: a
  function that returns nothing needs no Returns section;
- for classes PR01 and PR02 on the parameters of the constructor, except PR01 for a class the
  package makes and hands out, never built by hand: its docstring says so in a sentence that
  begins "Made by".
"""

import importlib
import inspect
import pkgutil

import pytest
from numpydoc.validate import validate

import tembrix2
import tembrix2.sweep

MODULES = ["tembrix2.plot", "tembrix2.runfiles"] + sorted(
    "tembrix2.sweep." + info.name for info in pkgutil.iter_modules(tembrix2.sweep.__path__)
    if not info.name.startswith("_"))

CHECKED = {"GL08", "PR01", "PR02", "RT01"}


def own_members(cls):
    """(name, member) of the public methods and properties of `cls` that the package defines."""
    seen = {}
    for base in reversed(cls.__mro__):
        if base.__module__.startswith("tembrix2"):
            for name, member in vars(base).items():
                if name.startswith("_"):
                    continue
                if isinstance(member, (property, staticmethod, classmethod)) or inspect.isfunction(member):
                    seen[name] = member
    return sorted(seen.items())


def public_names():
    """(qualified name, where it is defined, kind) of every name the test checks."""
    names = []

    def add_class(qualified, cls):
        names.append((qualified, cls.__module__ + "." + cls.__qualname__, "class"))
        for name, member in own_members(cls):
            kind = "property" if isinstance(member, property) else "method"
            names.append((qualified + "." + name, cls.__module__ + "." + cls.__qualname__ + "." + name, kind))

    for name in tembrix2.__all__:
        obj = getattr(tembrix2, name)
        if inspect.isclass(obj):
            add_class("tembrix2." + name, obj)
        elif callable(obj):
            names.append(("tembrix2." + name, obj.__module__ + "." + obj.__qualname__, "function"))
    for module_name in MODULES:
        module = importlib.import_module(module_name)
        for name, obj in sorted(vars(module).items()):
            if name.startswith("_") or getattr(obj, "__module__", None) != module_name:
                continue
            if inspect.isclass(obj):
                add_class(module_name + "." + name, obj)
            elif inspect.isfunction(obj):
                names.append((module_name + "." + name, module_name + "." + name, "function"))
    return names


def breaches(qualified, kind):
    """The codes of CHECKED that numpydoc finds in the docstring of `qualified`."""
    found = {code for code, _ in validate(qualified)["errors"]} & CHECKED
    if kind == "property":
        found &= {"GL08"}
    if kind == "class" and "Made by" in (inspect.getdoc(eval_name(qualified)) or ""):
        found -= {"PR01"}
    return found


def eval_name(qualified):
    """The object that `qualified` ("tembrix2.sweep.plan.plan_cases") names."""
    parts = qualified.split(".")
    for cut in range(len(parts), 0, -1):
        try:
            obj = importlib.import_module(".".join(parts[:cut]))
        except ImportError:
            continue
        for part in parts[cut:]:
            obj = getattr(obj, part)
        return obj
    raise LookupError(qualified)


NAMES = public_names()


def test_the_names_checked_include_every_kind():
    # The walk finds what it is meant to: if it found nothing, every other test would pass.
    kinds = {kind for _, _, kind in NAMES}
    assert kinds == {"class", "function", "method", "property"}
    checked = {q for q, _, _ in NAMES}
    assert {"tembrix2.balance", "tembrix2.CheckResult", "tembrix2.Parameters.ok", "tembrix2.runfiles.read_history",
            "tembrix2.plot.make_figure", "tembrix2.sweep.store.Sweep.pending", "tembrix2.ScanTable.to_csv",
            "tembrix2.Solution"} <= checked


@pytest.mark.parametrize("qualified, kind", [(q, kind) for q, _, kind in NAMES], ids=[q for q, _, _ in NAMES])
def test_docstring_is_valid_numpydoc(qualified, kind):
    found = breaches(qualified, kind)
    assert not found, "%s: %s" % (qualified, {code: msg for code, msg in validate(qualified)["errors"]
                                              if code in found})
