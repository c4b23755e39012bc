"""Plain re-computation of the histogram's normal curve for the test
HistogramCurve.OneToTenInFourBins: values 1..10, bins 0-5 .. 15-20 (shares
0.4, 0.5, 0.1, 0), plot area left 60, top 40, 400 x 210, bars 80 pixels
apart, longest bar 130 pixels. Prints the count of lines, the first and
last line and the highest point."""
import math

values = list(range(1, 11))
mean = sum(values) / len(values)
sigma = math.sqrt(sum((v - mean) ** 2 for v in values) / len(values))
bin_start, bin_end = 0.0, 20.0
left, top, width, height = 60, 40, 400, 210
gap, longest, largest = 80, 130, 0.5

pixels = width / (bin_end - bin_start)
w = 6 * sigma * pixels
centre = left + (mean - bin_start) * pixels
base = top + height
m = int(w / gap)
step = sigma / 10
q = w / 60
scale = (60 / (m - 1)) * longest / largest


def density(t):
    return math.exp(-t * t / (2 * sigma * sigma)) / (math.sqrt(2 * math.pi) * sigma)


def trunc(v):
    return int(v)  # toward zero, as the C++ casts


x, y = trunc(centre - trunc(31 * q)), base
lines = []
for i in range(60):
    j = 30 - i
    area = (density((j + 1) * step) + density(j * step)) * step / 2
    px = trunc(centre - trunc(j * q))
    py = base - math.ceil(area * scale)
    if px >= left and py < base:
        lines.append((x, y, px, py))
        x, y = px, py
print(len(lines), lines[0], lines[-1], min(l[3] for l in lines))
