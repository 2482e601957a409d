#include "inspect/hdf5_export.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <hdf5.h>

namespace tembrix::inspect {

namespace {

// Closes an HDF5 handle at the end of its scope.
class Handle {
 public:
  Handle(hid_t id, herr_t (*closer)(hid_t), const std::string& what, const std::string& path)
      : id_(id), close_(closer) {
    if (id_ < 0) throw std::runtime_error(path + ": HDF5 cannot create " + what);
  }
  ~Handle() {
    if (id_ >= 0) close_(id_);
  }
  // Closes now, for the handle whose closing completes the file; false when that fails.
  bool close() {
    const herr_t status = close_(id_);
    id_ = -1;
    return status >= 0;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  hid_t get() const { return id_; }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

class Writer {
 public:
  explicit Writer(std::string path) : path_(std::move(path)) {}

  void check(herr_t status, const std::string& what) const {
    if (status < 0) throw std::runtime_error(path_ + ": HDF5 cannot write " + what);
  }

  template <typename T>
  void attribute(hid_t group, const char* name, hid_t type, const T* values, hsize_t count) const {
    Handle space(count == 0 ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &count, nullptr), H5Sclose,
                 "a dataspace", path_);
    Handle attr(H5Acreate2(group, name, type, space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose,
                std::string("attribute ") + name, path_);
    check(H5Awrite(attr.get(), type, values), std::string("attribute ") + name);
  }

  void dataset(hid_t group, const char* name, hid_t file_type, hid_t memory_type, const void* data, hsize_t rows,
               hsize_t columns) const {
    const hsize_t dims[2] = {rows, columns};
    Handle space(H5Screate_simple(columns == 0 ? 1 : 2, dims, nullptr), H5Sclose, "a dataspace", path_);
    Handle set(H5Dcreate2(group, name, file_type, space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Dclose,
               std::string("dataset ") + name, path_);
    check(H5Dwrite(set.get(), memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data), std::string("dataset ") + name);
  }

  // A fixed-length ASCII string attribute: readers get bytes, as from the files of SWIFT.
  void text_attribute(hid_t group, const char* name, const std::string& text) const {
    Handle type(H5Tcopy(H5T_C_S1), H5Tclose, "a string type", path_);
    check(H5Tset_size(type.get(), text.size()), std::string("attribute ") + name);
    attribute(group, name, type.get(), text.c_str(), 0);
  }

  Handle group(hid_t file, const char* name) const {
    return Handle(H5Gcreate2(file, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose,
                  std::string("group ") + name, path_);
  }

 private:
  std::string path_;
};

// The bodies of rows [first, first + count) of the state as group `name`,
// their coordinates moved by *shift when `shift` is not null (null keeps the
// state's doubles: even x + 0.0 would turn -0.0 into 0.0).
void write_bodies(const Writer& w, hid_t file, const char* name, const statefile::StateBodies& b, std::size_t first,
                  std::size_t count, const double* shift) {
  Handle bodies = w.group(file, name);
  std::vector<double> rows(3 * count);
  const auto interleave = [&](const statefile::AxisColumns& xyz, const double* by) {
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t c = 0; c < 3; ++c) rows[3 * i + c] = by ? xyz[c][first + i] + *by : xyz[c][first + i];
    }
  };
  interleave(b.pos, shift);
  w.dataset(bodies.get(), "Coordinates", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, rows.data(), count, 3);
  interleave(b.vel, nullptr);
  w.dataset(bodies.get(), "Velocities", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, rows.data(), count, 3);
  rows.clear();
  rows.shrink_to_fit();
  w.dataset(bodies.get(), "Masses", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, b.mass.data() + first, count, 0);
  std::vector<std::uint64_t> ids(count);
  for (std::size_t i = 0; i < count; ++i) ids[i] = first + i + 1;
  w.dataset(bodies.get(), "ParticleIDs", H5T_STD_U64LE, H5T_NATIVE_UINT64, ids.data(), count, 0);
  w.dataset(bodies.get(), "Radii", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, b.radius.data() + first, count, 0);
}

}  // namespace

void write_hdf5(const statefile::InitialState& state, Hdf5Layout layout, const std::string& path) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported by the exceptions below
  const statefile::StateBodies& b = state.bodies;
  const std::size_t n = b.size();
  const bool boxed = layout == Hdf5Layout::box;
  const Writer w(path);
  Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose, "the file", path);

  double extent = 0.0;
  for (std::size_t c = 0; c < 3; ++c) {
    for (double v : b.pos[c]) extent = std::fmax(extent, std::fabs(v));
  }
  // Every body at the origin (a state of zero-mass rings) still gets a box with room around it.
  const double box = extent > 0.0 ? 4.0 * extent : 1.0;
  // The box layout: the central body (row 0) alone as type 5, the ring bodies as type 1.
  const std::size_t central = boxed && n > 0 ? 1 : 0;
  {
    Handle header = w.group(file.get(), "Header");
    const auto rings = static_cast<std::uint64_t>(n - central);
    const auto lone = static_cast<std::uint32_t>(central);
    const std::uint32_t this_file[6] = {0, static_cast<std::uint32_t>(rings), 0, 0, 0, lone};
    const std::uint32_t high[6] = {0, static_cast<std::uint32_t>(rings >> 32), 0, 0, 0, 0};
    const double mass_table[6] = {0, 0, 0, 0, 0, 0};
    const double zero = 0.0;
    const std::int32_t files = 1, entropy = 0, dimension = 3;
    w.attribute(header.get(), "NumPart_ThisFile", H5T_NATIVE_UINT32, this_file, 6);
    w.attribute(header.get(), "NumPart_Total", H5T_NATIVE_UINT32, this_file, 6);
    w.attribute(header.get(), "NumPart_Total_HighWord", H5T_NATIVE_UINT32, high, 6);
    w.attribute(header.get(), "MassTable", H5T_NATIVE_DOUBLE, mass_table, 6);
    w.attribute(header.get(), "Time", H5T_NATIVE_DOUBLE, &zero, 0);
    w.attribute(header.get(), "Redshift", H5T_NATIVE_DOUBLE, &zero, 0);
    // One side for Gadget's codes, which read a scalar; three, as SWIFT writes it, in the box layout.
    const double sides[3] = {box, box, box};
    w.attribute(header.get(), "BoxSize", H5T_NATIVE_DOUBLE, boxed ? sides : &box, boxed ? 3 : 0);
    w.attribute(header.get(), "NumFilesPerSnapshot", H5T_NATIVE_INT32, &files, 0);
    w.attribute(header.get(), "Flag_Entropy_ICs", H5T_NATIVE_INT32, &entropy, 0);
    w.attribute(header.get(), "Dimension", H5T_NATIVE_INT32, &dimension, 0);
    if (boxed) w.text_attribute(header.get(), "Code", "SWIFT");
  }
  // Half the box: the barycentre (the origin of the state) goes to the centre of the box.
  const double half = box * 0.5;
  const double* shift = boxed ? &half : nullptr;
  write_bodies(w, file.get(), "PartType1", b, central, n - central, shift);
  if (boxed) write_bodies(w, file.get(), "PartType5", b, 0, central, shift);
  {
    Handle units = w.group(file.get(), "Units");
    const statefile::StateTrailer& t = state.trailer;
    const double length = t.lunit * 100.0;  // metres to centimetres
    const double mass = t.mtot * 1000.0;    // kilograms to grams
    const double time = t.lunit * t.vunit;  // one code time unit in seconds
    const double one = 1.0;
    w.attribute(units.get(), "Unit length in cgs (U_L)", H5T_NATIVE_DOUBLE, &length, 0);
    w.attribute(units.get(), "Unit mass in cgs (U_M)", H5T_NATIVE_DOUBLE, &mass, 0);
    w.attribute(units.get(), "Unit time in cgs (U_t)", H5T_NATIVE_DOUBLE, &time, 0);
    w.attribute(units.get(), "Unit current in cgs (U_I)", H5T_NATIVE_DOUBLE, &one, 0);
    w.attribute(units.get(), "Unit temperature in cgs (U_T)", H5T_NATIVE_DOUBLE, &one, 0);
  }
  if (boxed) {
    // The groups yt's SWIFT reader opens; an isolated system, no cosmology, nothing else to say.
    const std::int32_t off = 0;
    Handle runtime = w.group(file.get(), "RuntimePars");
    w.attribute(runtime.get(), "PeriodicBoundariesOn", H5T_NATIVE_INT32, &off, 0);
    Handle policy = w.group(file.get(), "Policy");
    w.attribute(policy.get(), "cosmological integration", H5T_NATIVE_INT32, &off, 0);
    for (const char* name : {"Parameters", "HydroScheme", "SubgridScheme"}) w.group(file.get(), name);
  }
  if (!file.close()) throw std::runtime_error(path + ": HDF5 cannot complete the file");
}

}  // namespace tembrix::inspect
