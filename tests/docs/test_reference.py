"""The generated reference covers the code: every field of the parameter table, every program
that is installed, every public name of the Python package. Read from the code's own sources
(the C++ field table, the install rules), not from what the generator reads. And the README's
links into the documentation's sources name files that exist."""

import inspect
import os
import pathlib
import re
import sys

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "docs" / "_ext"))
import tembrix2_docs  # noqa: E402


# An entry of the C++ field table: d::KIND(line, "name", ...) up to the closing "),".
TABLE_ENTRY = re.compile(r'd::(integer|real|name)\((\d+),\s*"(\w+)",(.*?)\),?\n\s*(?=d::|\};)', re.S)
WIDTH_OF = {"wide_integer_width": 12, "narrow_integer_width": 5}


def table_fields():
    """(line, name, kind, columns, example, limited) of every entry of the C++ field table."""
    text = (SOURCE / "src" / "parameters" / "parameter_table.h").read_text()
    body = text[text.index("return std::array<ParameterField"):]
    fields = []
    for kind, line, name, rest in TABLE_ENTRY.findall(body):
        strings = re.findall(r'"((?:[^"\\]|\\.)*)"', rest)
        if kind == "integer":
            width = WIDTH_OF[rest.split(",")[0].strip()]
            limited = not rest.rstrip().endswith("&P::%s" % name)  # a limit follows the member
        else:
            width = 11 if kind == "real" else 12
            limited = False
        fields.append((int(line), name, kind, "60-%d" % (59 + width), strings[-1], limited))
    return fields


def test_every_field_of_the_table_is_in_the_reference_as_the_table_says():
    rows = tembrix2_docs.parameter_rows(os.environ["TEMBRIX2_PARAMS"], str(SOURCE / "examples" / "Tembrix2.dat"))
    table = table_fields()
    assert len(table) == 17
    generated = [(r["line"], r["name"], r["kind"].split()[0], r["columns"], r["example"], bool(r["limits"]))
                 for r in rows]
    assert generated == table


def installed_programs():
    """The programs cmake --install puts in bin/, and the entry points of pyproject.toml."""
    rules = (SOURCE / "cmake" / "install_rules.cmake").read_text()
    names = set()
    for targets in re.findall(r"install\(TARGETS ([^\n]*?) RUNTIME", rules):
        names.update(targets.split())
    names.update(re.findall(r"RENAME (\S+)\)", rules))
    pyproject = SOURCE / "pyproject.toml"
    if pyproject.exists():
        import tomllib
        names.update(tomllib.loads(pyproject.read_text()).get("project", {}).get("scripts", {}))
    return names


def test_every_installed_program_is_documented():
    build_docs = tembrix2_docs.load_script(SOURCE, "build_docs")
    documented = set(build_docs.BUILT_PROGRAMS) | set(build_docs.python_commands(SOURCE))
    assert documented == installed_programs()


@pytest.mark.parametrize("text, expected", [
    ("Subcommands:\n  show    a\n  write   b\n", ["show", "write"]),
    ("usage: x {plan,run,task}\n  plan  p\n  run   r\n  task  ==SUPPRESS==\n", ["plan", "run"]),
    ("Usage: tembrix2 [NAME ...]\n", []),
])
def test_the_subcommands_of_a_help_text(text, expected):
    assert tembrix2_docs.subcommands(text) == expected


def test_every_public_name_of_the_package_is_documented():
    import tembrix2
    public = {name for name, obj in vars(tembrix2).items()
              if not name.startswith("_") and not inspect.ismodule(obj)
              and getattr(obj, "__module__", "").startswith("tembrix2")}
    assert public <= set(tembrix2.__all__), "public names missing from tembrix2.__all__"
    undocumented = [name for name in tembrix2.__all__
                    if tembrix2_docs.public_kind(getattr(tembrix2, name)) != "data"
                    and not (getattr(tembrix2, name).__doc__ or "").strip()]
    assert undocumented == []


def test_every_relative_link_of_the_readme_names_a_file_of_the_tree():
    readme = (SOURCE / "README.md").read_text()
    targets = [t for t in re.findall(r"\]\(([^)#\s]+)", readme) if "://" not in t]
    assert targets, "the README links into the documentation's sources"
    assert [t for t in targets if not (SOURCE / t).exists()] == []
