// The pieces every bound result struct is made of: a field's docstring from
// its doc and unit, a field as Python shows it, and the tuple protocol of a
// row. The structs list their fields once, in X-macros beside them; these
// turn each entry into a Python attribute.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace tembrix::pybind {

// "<doc> Unit: <unit>." as the docstring of a bound field; the doc alone
// when the unit is "" (a count, an index, a text).
inline std::string field_doc(const char* doc, const char* unit) {
  std::string text = doc;
  if (*unit != '\0') text += std::string(" Unit: ") + unit + ".";
  return text;
}

// A numpy array over `values`, which `owner` keeps alive: no copy, and a
// write to it is a write to the result it shows.
template <class Values>
pybind11::array_t<double> array_view(const Values& values, const pybind11::object& owner) {
  return pybind11::array_t<double>(static_cast<pybind11::ssize_t>(values.size()), values.data(), owner);
}

// A point or a direction (x, y, z) as a tuple of floats.
inline pybind11::tuple point_tuple(const std::array<double, 3>& p) { return pybind11::make_tuple(p[0], p[1], p[2]); }

// Makes the instances of `cls` unpack, index and count like the tuple
// `as_tuple` makes of one, so a row reads as (field, field, ...).
template <class Row, class AsTuple>
void def_tuple_protocol(pybind11::class_<Row>& cls, AsTuple as_tuple) {
  cls.def("__len__", [as_tuple](const Row& row) { return pybind11::len(as_tuple(row)); });
  cls.def("__getitem__", [as_tuple](const Row& row, const pybind11::object& index) {
    const pybind11::tuple fields = as_tuple(row);
    return pybind11::object(fields[index]);
  });
  cls.def("__iter__", [as_tuple](const Row& row) { return pybind11::iter(as_tuple(row)); });
}

}  // namespace tembrix::pybind

// Entries of a struct's X-macro list made into Python, where the list is
// expanded with `cls` the pybind11::class_ of the struct `Struct` in scope:
// X(type, field, unit, doc) as a read-only attribute;
#define TEMBRIX_PY_FIELD(type, field, unit, doc) \
  cls.def_readonly(#field, &Struct::field, ::tembrix::pybind::field_doc(doc, unit).c_str());
// X(field, unit, doc) of a std::array<double, 3> as a tuple;
#define TEMBRIX_PY_POINT(field, unit, doc)                                                                 \
  cls.def_property_readonly(                                                                            \
      #field, [](const Struct& s) { return ::tembrix::pybind::point_tuple(s.field); },                   \
      ::tembrix::pybind::field_doc(doc, unit).c_str());
// X(type, field, unit, doc) of a sequence of doubles as a numpy view (array_view);
#define TEMBRIX_PY_ARRAY(type, field, unit, doc)                                                             \
  cls.def_property_readonly(                                                                              \
      #field,                                                                                             \
      [](const pybind11::object& self) { return ::tembrix::pybind::array_view(self.cast<const Struct&>().field, self); }, \
      ::tembrix::pybind::field_doc(doc, unit).c_str());
// and, with `items` a pybind11::list and `row` a Struct, X(type, field, unit,
// doc) appended to the items (a row's tuple for def_tuple_protocol).
#define TEMBRIX_PY_ITEM(type, field, unit, doc) items.append(pybind11::cast(row.field));
// The whole list FIELDS as the tuple a row of `cls` reads as (def_tuple_protocol).
#define TEMBRIX_PY_AS_TUPLE(FIELDS)                                  \
  ::tembrix::pybind::def_tuple_protocol(cls, [](const Struct& row) { \
    pybind11::list items;                                             \
    FIELDS(TEMBRIX_PY_ITEM)                                           \
    return pybind11::tuple(items);                                    \
  });
