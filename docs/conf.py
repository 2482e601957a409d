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
    "tembrix2_docs",
]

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
exclude_patterns = ["_build", "gallery*/README.txt", "**/sg_execution_times.rst"]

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
