// The surface plot: a function of x and y over a 100 x 100 grid (from the
// plot request) in 51 colour bands from blue through cyan, green and yellow
// to red.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "plots/plot_builders.h"

// The 204-colour ramp, four runs of 51: blue to cyan, cyan to green, green
// to yellow, yellow to red.
void fill_surface_palette(std::array<int, 204>& red, std::array<int, 204>& green, std::array<int, 204>& blue);
// The chart's colour c (0 .. 50): ramp entry 4c, the last entry for 50, as
// red + 256 green + 65536 blue.
std::uint32_t surface_colour(int c);
// The surface's title: "Surface Plot \n" and the formula whole, less a
// leading "V3" (the result variable).
QString surface_title(const QString& formula);

bool build_surface_plot(PlotChart& chart, const PlotBuildArgs& args);
