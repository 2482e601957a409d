"""Results whose fields are those of a bound C++ struct: read through to it, documented from it."""


def fields_doc(native_class, skip=()):
    """The lines of an Attributes section listing every field of a bound C++ struct.

    Parameters
    ----------
    native_class : type
        A class of ``tembrix2._native``; each public attribute's docstring is its field's
        meaning and unit, as the C++ header lists it.
    skip : collection of str
        Fields left out (those the Python class documents itself).

    Returns
    -------
    str
        ``name`` and its indented docstring per field, in the order of the name, indented by
        four spaces to sit in a class docstring.
    """
    lines = []
    for name in sorted(vars(native_class)):
        if name.startswith("_") or name in skip:
            continue
        doc = getattr(native_class, name).__doc__ or ""
        lines += [name, "    " + " ".join(doc.split())]
    return "\n".join("    " + line for line in lines)


class NativeFields:
    """A result that shows every field of the bound C++ struct it holds in ``_native``.

    Attributes the Python class sets itself (those it wraps, or adds) take precedence; every
    other public name reads through to the C++ struct.
    """

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return getattr(self._native, name)

    def __dir__(self):
        return sorted(set(super().__dir__()) | {n for n in dir(type(self._native)) if not n.startswith("_")})
