// The bodies of an initial state as an HDF5 initial-conditions file in the
// layout that N-body codes of the Gadget family and SWIFT read:
//   Header     attributes NumPart_ThisFile, NumPart_Total,
//              NumPart_Total_HighWord (six unsigned 32-bit counts by particle
//              type), MassTable (six 0.0: masses are per body), Time 0.0,
//              Redshift 0.0, BoxSize, NumFilesPerSnapshot 1,
//              Flag_Entropy_ICs 0, Dimension 3;
//   PartTypeT  Coordinates (N x 3), Velocities (N x 3), Masses (N) and
//              Radii (N) as doubles in code units, ParticleIDs (N, unsigned
//              64-bit: the body's number in the state file, 1 the central body);
//   Units      the code units in cgs: "Unit length in cgs (U_L)" = lunit * 100,
//              "Unit mass in cgs (U_M)" = mtot * 1000, "Unit time in cgs (U_t)"
//              = lunit * vunit (seconds), "Unit current in cgs (U_I)" = 1,
//              "Unit temperature in cgs (U_T)" = 1.
// Two layouts:
//   exact  every body in PartType1, in file order; every coordinate,
//          velocity, mass and radius is the state's own double, centred on the
//          barycentre at the origin. For archives and comparisons.
//   box    what SWIFT and yt.load take as it is: every coordinate shifted by
//          BoxSize / 2, so the barycentre is at the centre of the box and every
//          coordinate lies inside [0, BoxSize); the central body alone in
//          PartType5 (the type of a lone massive body: black holes in SWIFT,
//          the boundary type a central mass takes in Gadget's codes), the ring
//          bodies in PartType1; BoxSize is three equal sides, as SWIFT
//          writes it (the exact layout's is one number, as Gadget's codes
//          read it). The Header's Code attribute reads "SWIFT" and
//          the groups RuntimePars (PeriodicBoundariesOn 0: an isolated
//          system), Policy ("cosmological integration" 0), Parameters,
//          HydroScheme and SubgridScheme are present: yt opens a file so marked
//          with its SWIFT reader, which takes the lengths, masses and times of
//          the Units group (its Gadget reader would assume kpc and 10^10 solar
//          masses).
#pragma once

#include <string>

#include "statefile/initial_state.h"

namespace tembrix::inspect {

enum class Hdf5Layout { exact, box };

// Writes `state` to the HDF5 file `path` (created or truncated) in `layout`.
// BoxSize is four times the largest coordinate magnitude (the set is centred
// on the origin, so a box of that side around it holds it with room to spare),
// or 1.0 code length when every body is at the origin: never 0.
// Throws std::runtime_error naming `path` when the file cannot be written.
void write_hdf5(const statefile::InitialState& state, Hdf5Layout layout, const std::string& path);

}  // namespace tembrix::inspect
