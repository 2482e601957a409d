"""Sphinx configuration of the tembrix2 site.

The site is built by ``scripts/build_docs.py`` (``scripts/docs.sh`` or the CMake target
``docs``), which copies docs/ into the build tree and runs Sphinx there with the build's
programs first on ``PATH`` and its Python package on ``PYTHONPATH``: every command-line text,
field table and gallery figure is made from the code being documented, at build time.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "_ext"))

project = "tembrix2"
author = "the tembrix2 developers"
copyright = "the tembrix2 developers"  # noqa: A001 (Sphinx's name)

extensions = [
    "sphinx.ext.autodoc",
    "sphinx.ext.doctest",
    "sphinx.ext.graphviz",
    "numpydoc",
    "sphinx_gallery.gen_gallery",
    "sphinx_copybutton",
    "nbsphinx",
    "tembrix2_docs",
]

# The notebooks (the tutorial) run at every build, in a real kernel of the distribution's
# Python with the build's package; a cell that fails fails the build.
nbsphinx_execute = "always"
nbsphinx_allow_errors = False
nbsphinx_kernel_name = "python3"
nbsphinx_timeout = 600
# Offline: the notebooks hold no widgets, so no require.js from a network.
nbsphinx_requirejs_path = ""
# ... and no equations, so no MathJax from a network either.
nbsphinx_assume_equations = False
# The kernel (Python 3.11 with the debugger ipykernel loads) warns on its standard error that
# frozen modules hide breakpoints: no one debugs here.
os.environ["PYDEVD_DISABLE_FILE_VALIDATION"] = "1"

# The galleries run at build time, in this order; nothing in a listed gallery is ever skipped.
GALLERIES = [
    ("gallery", "auto_gallery"),
]

sphinx_gallery_conf = {
    "examples_dirs": [source for source, _ in GALLERIES],
    "gallery_dirs": [target for _, target in GALLERIES],
    "filename_pattern": r"/plot_",    # every example is run
    "abort_on_example_error": True,   # a failing example fails the build
    "only_warn_on_example_error": False,
    "download_all_examples": False,
    "remove_config_comments": True,
    "plot_gallery": "True",
    "min_reported_time": 1,
}

templates_path = []
# The gallery's notebooks are downloads of its examples, not pages.
exclude_patterns = ["_build", "gallery*/README.txt", "**/sg_execution_times.rst", "**/.ipynb_checkpoints",
                    "auto_gallery*/*.ipynb"]

# Offline: no intersphinx, no remote images, no web fonts; the search index is local.
html_theme = "sphinx_rtd_theme"
html_theme_options = {"navigation_depth": 3, "collapse_navigation": False}
html_title = "tembrix2"
html_static_path = ["_static"]
html_css_files = ["tables.css"]
html_show_sourcelink = False
html_copy_source = False

# Warnings are errors (-W) and every cross-reference must resolve (-n).
nitpicky = True
nitpick_ignore = [
    # The numpydoc "Parameters" sections name plain types in words.
    ("py:class", "optional"),
    ("py:class", "path-like"),
    ("py:class", "array"),
]

autodoc_member_order = "bysource"
autodoc_typehints = "none"
numpydoc_show_class_members = False
numpydoc_xref_param_type = False
numpydoc_validation_checks = set()

graphviz_output_format = "svg"

doctest_global_setup = """
import os, tempfile
os.environ.setdefault("MPLBACKEND", "Agg")
"""

copybutton_prompt_text = r"\$ "
copybutton_prompt_is_regexp = True

# Set by scripts/build_docs.py: the source tree (the example, the layer check) and the
# program that reads parameter files (first on PATH: the build tree's).
tembrix2_source_dir = os.environ.get("TEMBRIX2_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
tembrix2_params_program = "tembrix2-params"
