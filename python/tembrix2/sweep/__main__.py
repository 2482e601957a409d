"""python3 -m tembrix2.sweep: the command tembrix2-sweep."""

import sys

from .cli import main

sys.exit(main())
