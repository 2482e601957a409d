"""Sphinx directives that write the reference from the code itself, at build time.

``.. parameter-fields::``
    The table of the 17 fields of the parameter file, from ``tembrix2-params show --json`` of
    the bundled example: line, name, value columns, kind, unit, meaning, limits and the
    example's value. Each field becomes a target of the role ``:field:`` (``:field:`nbc```).
``.. program-reference::``
    For every program in the folder ``TEMBRIX2_DOCS_BIN`` (the programs a user calls), its
    ``--help`` and the ``--help`` of each of its subcommands that the help lists.
``.. shell-session::``
    Shell commands, one a line, run at build time in a folder of the page's own (the
    commands of one page share it, in order); the page shows each command and what it
    printed. A command that exits non-zero fails the build, unless ``:status: N`` names the
    status the last command must end with.
``.. python-api:: MODULE``
    autodoc entries for every name in ``MODULE.__all__``: functions, then classes (with their
    members), then exceptions, then data. A public name without a docstring fails the build.
``.. layer-graph::``
    The include graph of ``src/`` folder by folder, in the layers that
    ``scripts/check_layers.py`` enforces, as a graphviz picture.

The programs are found on ``PATH`` (the site's build puts the build tree's first); the source
tree is the configuration value ``tembrix2_source_dir``. A program that fails or prints
nothing fails the build.
"""

import importlib
import json
import os
import pathlib
import re
import runpy
import subprocess
import tempfile
import types

from docutils import nodes
from docutils.statemachine import StringList
from sphinx.util.docutils import SphinxDirective

# How the fixed-column format reads a field, by the format the table gives it.
KIND_OF_FORMAT = {"I12": "integer (I12)", "I5": "integer (I5)", "D11.5": "real (D11.5)", "A12": "name (A12)"}


def run_program(args):
    """The standard output of a program of the build; a failure or empty output is an error."""
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout.strip():
        raise RuntimeError("%s exited with %d: %s" % (" ".join(args), done.returncode, done.stderr.strip()))
    return done.stdout


def show_json(params, path):
    """What `tembrix2-params show --json PATH` reports, as a dict (exit status 0 or 1)."""
    done = subprocess.run([params, "show", "--json", path], capture_output=True, text=True)
    if done.returncode not in (0, 1):
        raise RuntimeError("tembrix2-params show --json %s: exit status %d: %s"
                           % (path, done.returncode, done.stderr.strip()))
    return json.loads(done.stdout)


def parameter_rows(params, example):
    """One dict per field of the example file, in record order: line, name, columns, kind,
    unit, meaning, limits, example (the value columns as they stand, trailing blanks off)."""
    rows = []
    for f in show_json(params, example)["fields"]:
        if f["format"] not in KIND_OF_FORMAT:
            raise RuntimeError("field %s: no known kind of format %s" % (f["name"], f["format"]))
        rows.append({
            "line": f["line"], "name": f["name"], "columns": f["columns"],
            "kind": KIND_OF_FORMAT[f["format"]], "unit": f["unit"], "meaning": f["meaning"],
            "limits": "%d..%d" % tuple(f["limits"]) if f["limits"] else "",
            "example": f["raw"].rstrip(),
        })
    return rows


def literal(text):
    """Inline literal reST of a text (empty stays empty)."""
    return "``%s``" % text if text.strip() else ""


class GeneratedDirective(SphinxDirective):
    """A directive whose failure to generate (a program that fails) is a Sphinx error."""

    def run(self):
        try:
            return self.generate()
        except (RuntimeError, OSError, ImportError, KeyError) as e:
            raise self.error("%s: %s" % (self.name, e)) from None


class ParameterFields(GeneratedDirective):
    """The generated table of the parameter fields."""

    has_content = False

    def generate(self):
        config = self.env.config
        example = os.path.join(config.tembrix2_source_dir, "examples", "Tembrix2.dat")
        self.env.note_dependency(example)
        rows = parameter_rows(config.tembrix2_params_program, example)
        lines = [".. list-table:: The fields of Tembrix2.dat, one per line",
                 "   :header-rows: 1", "   :widths: 4 8 7 10 8 30 8 9", "",
                 "   * - line", "     - name", "     - columns", "     - kind", "     - unit",
                 "     - meaning", "     - limits", "     - example"]
        for r in rows:
            unit = {"1": "dimensionless", "": "none"}.get(r["unit"], r["unit"])
            lines += ["   * - %d" % r["line"],
                      "     - .. field:: %s" % r["name"], "",
                      "       ``%s``" % r["name"],
                      "     - %s" % r["columns"], "     - %s" % r["kind"], "     - %s" % unit,
                      "     - %s" % r["meaning"].replace("*", "\\*"),
                      "     - %s" % (r["limits"] or "none"), "     - %s" % (literal(r["example"]) or "(blank)")]
        return parse(self, lines)


class ShellSession(GeneratedDirective):
    """Commands run at build time in the page's folder, shown with their output."""

    has_content = True
    option_spec = {"status": int}

    def generate(self):
        work = pathlib.Path(os.environ.get("TEMBRIX2_DOCS_WORK", tempfile.gettempdir()), self.env.docname)
        work.mkdir(parents=True, exist_ok=True)
        shown = []
        commands = [line for line in self.content if line.strip()]
        for i, command in enumerate(commands):
            done = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=work, capture_output=True, text=True)
            expected = self.options.get("status", 0) if i == len(commands) - 1 else 0
            if done.returncode != expected:
                raise RuntimeError("%s: `%s` exited with %d (expected %d): %s%s"
                                   % (self.env.docname, command, done.returncode, expected, done.stdout, done.stderr))
            shown.append("$ " + command)
            shown += (done.stdout + done.stderr).rstrip("\n").splitlines() if (done.stdout + done.stderr).strip() else []
        return parse(self, [".. code-block:: console", ""] + ["   " + line for line in shown])


KIND_ORDER = ("function", "class", "exception", "data")


def public_kind(obj):
    """function, class, exception or data: how autodoc documents a public name."""
    if isinstance(obj, type):
        return "exception" if issubclass(obj, BaseException) else "class"
    if callable(obj):
        return "function"
    return "data"


class PythonApi(GeneratedDirective):
    """autodoc entries for every public name of a module."""

    required_arguments = 1

    def generate(self):
        module_name = self.arguments[0]
        module = importlib.import_module(module_name)
        names = list(module.__all__)
        missing = [n for n in names if public_kind(getattr(module, n)) != "data"
                   and not (getattr(module, n).__doc__ or "").strip()]
        if missing:
            raise RuntimeError("%s: public names without a docstring: %s" % (module_name, ", ".join(missing)))
        lines = []
        for kind in KIND_ORDER:
            for name in names:
                if public_kind(getattr(module, name)) != kind:
                    continue
                if kind == "function":
                    lines += [".. autofunction:: %s.%s" % (module_name, name), ""]
                elif kind == "data":
                    lines += [".. autodata:: %s.%s" % (module_name, name), "   :no-value:", ""]
                else:
                    lines += [".. autoclass:: %s.%s" % (module_name, name), "   :members:", "   :show-inheritance:", ""]
        return parse(self, lines)


# The subcommands a help text lists: CLI11's section "Subcommands:" (two-space indented
# names), argparse's "{a,b,c}" with the entries whose help is ==SUPPRESS== left out.
CLI11_SUBCOMMANDS = re.compile(r"^Subcommands:\n((?:  \S.*\n?)+)", re.M)
ARGPARSE_CHOICES = re.compile(r"\{([\w,-]+)\}")


def subcommands(help_text):
    """The subcommands that a program's --help lists, in its order."""
    cli11 = CLI11_SUBCOMMANDS.search(help_text)
    if cli11:
        return [line.split()[0] for line in cli11.group(1).splitlines()]
    choices = ARGPARSE_CHOICES.search(help_text)
    if not choices:
        return []
    hidden = set(re.findall(r"^\s+(\S+)\s+==SUPPRESS==", help_text, re.M))
    return [name for name in choices.group(1).split(",") if name not in hidden]


def documented_programs(bin_dir):
    """The programs of the folder, tembrix2 first, then by name."""
    names = sorted(os.listdir(bin_dir))
    return sorted(names, key=lambda n: (n != "tembrix2", n))


class ProgramReference(GeneratedDirective):
    """Every program's --help and its subcommands'."""

    def generate(self):
        bin_dir = os.environ["TEMBRIX2_DOCS_BIN"]
        lines = []
        for program in documented_programs(bin_dir):
            text = run_program([program, "--help"])
            lines += [".. _program-%s:" % program, "", ".. rubric:: %s" % program, "", ".. code-block:: text", ""]
            lines += ["   " + line for line in text.splitlines()] + [""]
            for sub in subcommands(text):
                lines += [".. _program-%s-%s:" % (program, sub), "", ".. rubric:: %s %s" % (program, sub), "",
                          ".. code-block:: text", ""]
                lines += ["   " + line for line in run_program([program, sub, "--help"]).splitlines()] + [""]
        return parse(self, lines)


def load_script(source_dir, name):
    """The script scripts/NAME.py of the source tree, run as a module (its main part not run):
    its functions and tables as attributes."""
    path = pathlib.Path(source_dir, "scripts", name + ".py")
    return types.SimpleNamespace(**runpy.run_path(str(path), run_name=name))


def folder_edges(source_dir, layers):
    """(from folder, to folder) of every include between two folders of src/."""
    src = pathlib.Path(source_dir, "src")
    edges = set()
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(src).parts[0]
        for target in layers.INCLUDE.findall(path.read_text()):
            to = target.split("/")[0]
            if to != folder and to in layers.LAYER:
                edges.add((folder, to))
    return sorted(edges)


def layer_dot(source_dir):
    """The graphviz text of the include graph, one rank per layer, the top layer first."""
    layers = load_script(source_dir, "check_layers")
    lines = ["digraph layers {", '  rankdir=TB; node [shape=box, fontname="sans-serif"];']
    for level in sorted(set(layers.LAYER.values()), reverse=True):
        names = sorted(n for n, v in layers.LAYER.items() if v == level)
        lines.append("  { rank=same; %s }" % "; ".join('"%s"' % n for n in names))
    for a, b in folder_edges(source_dir, layers):
        lines.append('  "%s" -> "%s";' % (a, b))
    lines.append("}")
    return lines


class LayerGraph(GeneratedDirective):
    """The include graph of src/ by folder, drawn by graphviz."""

    has_content = False

    def generate(self):
        source_dir = self.env.config.tembrix2_source_dir
        self.env.note_dependency(os.path.join(source_dir, "scripts", "check_layers.py"))
        dot = layer_dot(source_dir)
        lines = [".. graphviz::", "   :alt: the folders of src/ and which includes which", ""]
        lines += ["   " + line for line in dot]
        return parse(self, lines)


def parse(directive, lines):
    """Nodes of generated reST, reported against the directive's own source line."""
    source = directive.state_machine.get_source_and_line(directive.lineno)[0]
    content = StringList(lines, source=source)
    container = nodes.container()
    directive.state.nested_parse(content, directive.content_offset, container)
    return container.children


def setup(app):
    app.add_config_value("tembrix2_source_dir", "", "env")
    app.add_config_value("tembrix2_params_program", "tembrix2-params", "env")
    app.add_crossref_type("field", "field", indextemplate="pair: %s; parameter field")
    app.add_directive("parameter-fields", ParameterFields)
    app.add_directive("layer-graph", LayerGraph)
    app.add_directive("shell-session", ShellSession)
    app.add_directive("program-reference", ProgramReference)
    app.add_directive("python-api", PythonApi)
    return {"version": "1", "parallel_read_safe": True, "parallel_write_safe": True}

