#!/usr/bin/env python3
"""Generates the van scene's three model resources from parametric dimensions.

    python3 tools/fabassets/generate_fab_assets.py [OUTPUT_DIR]

writes fab_tw_sprinter_shell.usdz, fab_tw_galley_pod.usdz and
fab_tw_solar_rack.usdz (default: Trailwick3D/FabAssets/). Each package holds
one text layer (metres, Y up) and, for the solar rack, a PNG of the cell grid.
The output is byte-for-byte reproducible: fixed timestamps, fixed number
formatting, entries in a fixed order, data aligned to 64 bytes.

Scene frame (shared with the app's van scene): x across the van (+x is the
side facing the default camera), y up, z along the van (+z is the rear). The
ground is y = 0 and the cargo floor's top is FLOOR_Y.
"""

import math
import os
import struct
import sys
import zlib

# --- dimensions (metres) -----------------------------------------------------

WHEELBASE = 170 * 0.0254          # 4.318 m
REAR_AXLE_Z = 1.20
FRONT_AXLE_Z = REAR_AXLE_Z - WHEELBASE
TYRE_RADIUS = 0.37
TYRE_WIDTH = 0.23
RIM_RADIUS = 0.23
TRACK_HALF = 0.86                 # wheel centre from the van's centre line
BODY_HALF = 1.01                  # outer half width of the body
WALL = 0.06                       # wall thickness
BODY_BOTTOM = 0.36                # lower edge of the body panels
FLOOR_Y = 0.62                    # top of the cargo floor
# A high-roof van of this length stands about 2.8 m tall with some 2.05 m
# standing room inside: room for the Murphy bed stowed upright on its hinge.
ROOF_Y = 2.84                     # top of the high roof
ROOF_RAIL_Y = 2.70                # where the side walls meet the roof; the ceiling lies 2 cm under it
CARGO_FRONT_Z = -1.90             # B-pillar, behind the cab
REAR_Z = 2.45                     # rear door plane
CAB_WINDOW_Y = 1.30               # belt line of the cab
CAB_ROOF_Y = 2.20
WINDSCREEN_BOTTOM_Z = -3.02
WINDSCREEN_TOP_Z = -2.42
NOSE_Z = -4.20
ARCH_HALF = 0.46                  # half length of a wheel arch opening
ARCH_TOP = 0.82

GALLEY_WIDTH = 0.60               # out from the wall (x)
GALLEY_LENGTH = 1.20              # along the van (z)
GALLEY_HEIGHT = 0.90

PANEL_WIDTH = 1.00                # across the roof (x)
PANEL_LENGTH = 1.60               # along the roof (z)
PANEL_GAP = 0.10
RAIL_X = 0.42
RACK_FOOT = 0.04                  # rails stand this far above the roof
RACK_PLACEMENT_Y = 2.54           # where the van scene puts the rack's origin


def fmt(v):
    v = round(v, 5)
    if v == 0:
        v = 0.0
    text = ("%.5f" % v).rstrip("0").rstrip(".")
    return text if text not in ("", "-") else "0"


def tup(values):
    return "(" + ", ".join(fmt(v) for v in values) + ")"


# --- mesh building -------------------------------------------------------------

class MeshBuilder:
    """Quads with flat face-varying normals and planar UVs."""

    def __init__(self):
        self.points = []
        self.counts = []
        self.indices = []
        self.normals = []
        self.uvs = []

    def quad(self, corners, uvs=None, normal=None):
        if normal is None:
            a, b, c = corners[0], corners[1], corners[2]
            u = [b[i] - a[i] for i in range(3)]
            w = [c[i] - a[i] for i in range(3)]
            n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
            length = math.sqrt(sum(x * x for x in n)) or 1.0
            normal = [x / length for x in n]
        base = len(self.points)
        self.points.extend(corners)
        self.counts.append(len(corners))
        self.indices.extend(range(base, base + len(corners)))
        self.normals.extend([normal] * len(corners))
        self.uvs.extend(uvs or [(0, 0), (1, 0), (1, 1), (0, 1)][: len(corners)])

    def hexahedron(self, c):
        """Eight corners: bottom face (y low) 0-3 then top face 4-7, each
        counter-clockwise seen from above, corner i above corner i - 4."""
        faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        for f in faces:
            self.quad([c[i] for i in f])

    def box(self, x0, x1, y0, y1, z0, z1):
        self.hexahedron([(x0, y0, z0), (x0, y0, z1), (x1, y0, z1), (x1, y0, z0),
                         (x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)])

    def cylinder_x(self, cx, cy, cz, radius, x0, x1, segments=24, inner=0.0):
        """A cylinder (or a tube when `inner` > 0) along x from x0 to x1."""
        ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
        for i in range(segments):
            (ca, sa), (cb, sb) = ring[i], ring[(i + 1) % segments]
            corners = [(x0, cy + radius * sa, cz + radius * ca), (x1, cy + radius * sa, cz + radius * ca),
                       (x1, cy + radius * sb, cz + radius * cb), (x0, cy + radius * sb, cz + radius * cb)]
            mid = (ca + cb) / 2, (sa + sb) / 2
            length = math.hypot(*mid)
            self.quad(corners, normal=[0.0, mid[1] / length, mid[0] / length])
            for x, sign in ((x0, -1.0), (x1, 1.0)):
                if inner > 0:
                    cap = [(x, cy + inner * sa, cz + inner * ca), (x, cy + radius * sa, cz + radius * ca),
                           (x, cy + radius * sb, cz + radius * cb), (x, cy + inner * sb, cz + inner * cb)]
                else:
                    cap = [(x, cy, cz), (x, cy + radius * sa, cz + radius * ca), (x, cy + radius * sb, cz + radius * cb)]
                if sign > 0:
                    cap = list(reversed(cap))
                self.quad(cap, uvs=[(0.5, 0.5)] * len(cap), normal=[sign, 0.0, 0.0])


# --- layer text ------------------------------------------------------------------

class Layer:
    def __init__(self, root):
        self.root = root
        self.materials = []
        self.body = []

    def material(self, name, color, roughness, metallic=0.0, opacity=1.0, emissive=None, texture=None):
        path = "/%s/Materials/%s" % (self.root, name)
        lines = ['        def Material "%s"' % name, "        {",
                 "            token outputs:surface.connect = <%s/Surface.outputs:surface>" % path]
        lines += ['            def Shader "Surface"', "            {",
                  '                uniform token info:id = "UsdPreviewSurface"']
        if texture:
            lines.append("                color3f inputs:diffuseColor.connect = <%s/CellTexture.outputs:rgb>" % path)
        else:
            lines.append("                color3f inputs:diffuseColor = %s" % tup(color))
        lines.append("                float inputs:roughness = %s" % fmt(roughness))
        lines.append("                float inputs:metallic = %s" % fmt(metallic))
        if opacity < 1:
            lines.append("                float inputs:opacity = %s" % fmt(opacity))
        if emissive:
            lines.append("                color3f inputs:emissiveColor = %s" % tup(emissive))
        lines += ["                token outputs:surface", "            }"]
        if texture:
            lines += ['            def Shader "StReader"', "            {",
                      '                uniform token info:id = "UsdPrimvarReader_float2"',
                      '                token inputs:varname = "st"', "                float2 outputs:result", "            }",
                      '            def Shader "CellTexture"', "            {",
                      '                uniform token info:id = "UsdUVTexture"',
                      "                asset inputs:file = @%s@" % texture,
                      "                float2 inputs:st.connect = <%s/StReader.outputs:result>" % path,
                      "                float3 outputs:rgb", "            }"]
        lines.append("        }")
        self.materials.append("\n".join(lines))
        return path

    def mesh(self, name, builder, material, indent=1, translate=None):
        pad = "    " * indent
        lines = ['%sdef Mesh "%s" (' % (pad, name), '%s    prepend apiSchemas = ["MaterialBindingAPI"]' % pad,
                 "%s)" % pad, "%s{" % pad]
        if translate:
            lines.append("%s    double3 xformOp:translate = %s" % (pad, tup(translate)))
            lines.append('%s    uniform token[] xformOpOrder = ["xformOp:translate"]' % pad)
        lines.append("%s    uniform token subdivisionScheme = \"none\"" % pad)
        lines.append("%s    int[] faceVertexCounts = [%s]" % (pad, ", ".join(str(c) for c in builder.counts)))
        lines.append("%s    int[] faceVertexIndices = [%s]" % (pad, ", ".join(str(i) for i in builder.indices)))
        lines.append("%s    point3f[] points = [%s]" % (pad, ", ".join(tup(p) for p in builder.points)))
        lines.append("%s    normal3f[] normals = [%s] (" % (pad, ", ".join(tup(n) for n in builder.normals)))
        lines.append('%s        interpolation = "faceVarying"' % pad)
        lines.append("%s    )" % pad)
        lines.append("%s    texCoord2f[] primvars:st = [%s] (" % (pad, ", ".join(tup(t) for t in builder.uvs)))
        lines.append('%s        interpolation = "faceVarying"' % pad)
        lines.append("%s    )" % pad)
        lines.append("%s    rel material:binding = <%s>" % (pad, material))
        lines.append("%s}" % pad)
        return "\n".join(lines)

    def text(self):
        out = ["#usda 1.0", "(", '    defaultPrim = "%s"' % self.root, "    metersPerUnit = 1", '    upAxis = "Y"', ")", "",
               'def Xform "%s" (' % self.root, '    kind = "component"', ")", "{"]
        out += ['    def Scope "Materials"', "    {"] + self.materials + ["    }"]
        out += self.body
        out.append("}")
        return "\n".join(out) + "\n"


# --- the van shell ----------------------------------------------------------------

def sprinter_shell():
    layer = Layer("fab_tw_sprinter_shell")
    paint = layer.material("BodyPaint", (0.93, 0.93, 0.91), 0.28, 0.15)
    trim = layer.material("BlackTrim", (0.05, 0.05, 0.055), 0.6)
    glass = layer.material("TintedGlass", (0.10, 0.16, 0.20), 0.05, 0.0, opacity=0.45)
    lining = layer.material("PlyLining", (0.76, 0.62, 0.44), 0.7)
    floor = layer.material("FloorVinyl", (0.34, 0.31, 0.28), 0.8)
    cut = layer.material("CutEdge", (0.93, 0.55, 0.16), 0.5)
    tyre = layer.material("Tyre", (0.03, 0.03, 0.03), 0.9)
    rim = layer.material("Rim", (0.78, 0.79, 0.80), 0.25, 1.0)
    head = layer.material("HeadLamp", (0.9, 0.92, 0.95), 0.1, emissive=(0.6, 0.6, 0.55))
    tail = layer.material("TailLamp", (0.7, 0.04, 0.03), 0.2, emissive=(0.35, 0.0, 0.0))

    body, glazing, black, inner, edge, deck, lamps_front, lamps_rear = (MeshBuilder() for _ in range(8))
    B, W = BODY_HALF, WALL
    inner_x = B - W

    # Cargo box: floor, roof, the far (-x) wall with a window over the galley.
    deck.box(-inner_x, inner_x, FLOOR_Y - 0.06, FLOOR_Y, CARGO_FRONT_Z, REAR_Z)
    black.box(-0.70, 0.70, 0.30, FLOOR_Y - 0.06, NOSE_Z + 0.3, REAR_Z + 0.05)      # under-body
    body.box(-B, B, ROOF_RAIL_Y, ROOF_Y - 0.05, CARGO_FRONT_Z, REAR_Z)
    body.box(-B + 0.08, B - 0.08, ROOF_Y - 0.05, ROOF_Y, CARGO_FRONT_Z + 0.05, REAR_Z - 0.05)
    inner.box(-inner_x, inner_x, ROOF_RAIL_Y - 0.02, ROOF_RAIL_Y, CARGO_FRONT_Z, REAR_Z)

    win_z0, win_z1, win_y0, win_y1 = -1.20, 0.20, 1.45, 1.95
    arch_z0, arch_z1 = REAR_AXLE_Z - ARCH_HALF, REAR_AXLE_Z + ARCH_HALF
    for x0, x1 in ((-B, -inner_x),):
        body.box(x0, x1, BODY_BOTTOM, ARCH_TOP, CARGO_FRONT_Z, arch_z0)
        body.box(x0, x1, BODY_BOTTOM, ARCH_TOP, arch_z1, REAR_Z)
        body.box(x0, x1, ARCH_TOP, win_y0, CARGO_FRONT_Z, REAR_Z)
        body.box(x0, x1, win_y1, ROOF_RAIL_Y, CARGO_FRONT_Z, REAR_Z)
        body.box(x0, x1, win_y0, win_y1, CARGO_FRONT_Z, win_z0)
        body.box(x0, x1, win_y0, win_y1, win_z1, REAR_Z)
        glazing.box(x0 + 0.02, x1 - 0.02, win_y0, win_y1, win_z0, win_z1)
    # Plywood lining inside the far wall, around the window.
    lx0, lx1 = -inner_x, -inner_x + 0.015
    inner.box(lx0, lx1, FLOOR_Y, win_y0, CARGO_FRONT_Z, REAR_Z)
    inner.box(lx0, lx1, win_y1, ROOF_RAIL_Y, CARGO_FRONT_Z, REAR_Z)
    inner.box(lx0, lx1, win_y0, win_y1, CARGO_FRONT_Z, win_z0)
    inner.box(lx0, lx1, win_y0, win_y1, win_z1, REAR_Z)
    # Bulkhead behind the cab, lined.
    body.box(-inner_x, inner_x, FLOOR_Y, ROOF_RAIL_Y, CARGO_FRONT_Z, CARGO_FRONT_Z + 0.04)
    inner.box(-inner_x, inner_x, FLOOR_Y, ROOF_RAIL_Y, CARGO_FRONT_Z + 0.04, CARGO_FRONT_Z + 0.055)

    # Near (+x) side: cut away between sill and roof rail, with the pillars
    # left standing and the cut edges marked.
    body.box(inner_x, B, BODY_BOTTOM, FLOOR_Y, CARGO_FRONT_Z, arch_z0)
    body.box(inner_x, B, BODY_BOTTOM, FLOOR_Y, arch_z1, REAR_Z)
    body.box(inner_x, B, ARCH_TOP - 0.2, FLOOR_Y, arch_z0, arch_z1)
    body.box(inner_x, B, ROOF_RAIL_Y - 0.10, ROOF_RAIL_Y, CARGO_FRONT_Z, REAR_Z)
    body.box(inner_x, B, FLOOR_Y, ROOF_RAIL_Y, CARGO_FRONT_Z, CARGO_FRONT_Z + 0.14)
    edge.box(inner_x - 0.005, B + 0.005, FLOOR_Y - 0.012, FLOOR_Y + 0.004, CARGO_FRONT_Z + 0.14, REAR_Z - 0.10)
    edge.box(inner_x - 0.005, B + 0.005, ROOF_RAIL_Y - 0.104, ROOF_RAIL_Y - 0.09, CARGO_FRONT_Z + 0.14, REAR_Z - 0.10)

    # Rear: pillars, header, bumper and lamps; the doors are left off.
    for x0, x1 in ((-B, -B + 0.10), (B - 0.10, B)):
        body.box(x0, x1, BODY_BOTTOM, ROOF_RAIL_Y, REAR_Z - 0.10, REAR_Z)
        lamps_rear.box(x0 + 0.02, x1 - 0.02, 0.78, 1.22, REAR_Z, REAR_Z + 0.02)
    body.box(-B, B, ROOF_RAIL_Y - 0.12, ROOF_RAIL_Y, REAR_Z - 0.10, REAR_Z)
    black.box(-B, B, 0.32, 0.52, REAR_Z, REAR_Z + 0.14)

    # Cab: lower body around the front wheel arches, glazed upper part,
    # sloped windscreen and hood, nose with grille and lamps.
    f0, f1 = FRONT_AXLE_Z - ARCH_HALF, FRONT_AXLE_Z + ARCH_HALF
    cab_back = CARGO_FRONT_Z
    body.box(-B, B, ARCH_TOP, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z, cab_back)
    for x0, x1 in ((-B, -B + W), (B - W, B)):
        body.box(x0, x1, BODY_BOTTOM, ARCH_TOP, f1, cab_back)
        body.box(x0, x1, BODY_BOTTOM, ARCH_TOP, WINDSCREEN_BOTTOM_Z - 0.6, f0)
    black.box(-B + W, B - W, 0.40, ARCH_TOP, f1, cab_back)
    deck.box(-B + W, B - W, FLOOR_Y - 0.06, FLOOR_Y + 0.02, f1, cab_back)
    # Side windows and the B-pillars.
    for x0, x1 in ((-B, -B + 0.03), (B - 0.03, B)):
        glazing.box(x0, x1, CAB_WINDOW_Y, CAB_ROOF_Y - 0.04, WINDSCREEN_TOP_Z + 0.1, cab_back - 0.12)
        body.box(x0, x1, CAB_WINDOW_Y, CAB_ROOF_Y, cab_back - 0.12, cab_back)
    # Cab roof and the fairing up to the high roof.
    body.box(-B, B, CAB_ROOF_Y - 0.04, CAB_ROOF_Y, WINDSCREEN_TOP_Z, cab_back)
    body.hexahedron([(-B, CAB_ROOF_Y, WINDSCREEN_TOP_Z), (-B, CAB_ROOF_Y, cab_back), (B, CAB_ROOF_Y, cab_back),
                     (B, CAB_ROOF_Y, WINDSCREEN_TOP_Z),
                     (-B + 0.08, CAB_ROOF_Y + 0.02, WINDSCREEN_TOP_Z + 0.1), (-B + 0.08, ROOF_Y, cab_back),
                     (B - 0.08, ROOF_Y, cab_back), (B - 0.08, CAB_ROOF_Y + 0.02, WINDSCREEN_TOP_Z + 0.1)])
    body.box(-B, B, CAB_ROOF_Y, ROOF_RAIL_Y, cab_back - 0.02, cab_back + 0.06)
    # Windscreen between its A-pillars.
    a = 0.06
    glazing.hexahedron([(-B + a, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z), (-B + a, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z + 0.02),
                        (B - a, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z + 0.02), (B - a, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z),
                        (-B + a, CAB_ROOF_Y - 0.04, WINDSCREEN_TOP_Z), (-B + a, CAB_ROOF_Y - 0.04, WINDSCREEN_TOP_Z + 0.02),
                        (B - a, CAB_ROOF_Y - 0.04, WINDSCREEN_TOP_Z + 0.02), (B - a, CAB_ROOF_Y - 0.04, WINDSCREEN_TOP_Z)])
    for x0, x1 in ((-B, -B + a), (B - a, B)):
        black.hexahedron([(x0, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z), (x0, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z + 0.08),
                          (x1, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z + 0.08), (x1, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z),
                          (x0, CAB_ROOF_Y, WINDSCREEN_TOP_Z), (x0, CAB_ROOF_Y, WINDSCREEN_TOP_Z + 0.08),
                          (x1, CAB_ROOF_Y, WINDSCREEN_TOP_Z + 0.08), (x1, CAB_ROOF_Y, WINDSCREEN_TOP_Z)])
    # Hood sloping down to the nose.
    hood_front = NOSE_Z + 0.12
    body.hexahedron([(-B + 0.04, ARCH_TOP, hood_front), (-B, ARCH_TOP, WINDSCREEN_BOTTOM_Z), (B, ARCH_TOP, WINDSCREEN_BOTTOM_Z),
                     (B - 0.04, ARCH_TOP, hood_front),
                     (-B + 0.12, 1.10, hood_front), (-B, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z),
                     (B, CAB_WINDOW_Y, WINDSCREEN_BOTTOM_Z), (B - 0.12, 1.10, hood_front)])
    body.box(-B + 0.04, B - 0.04, BODY_BOTTOM + 0.1, ARCH_TOP, hood_front, f0)
    black.box(-0.62, 0.62, 0.62, 1.02, NOSE_Z + 0.06, hood_front)                  # grille
    black.box(-B, B, 0.32, 0.62, NOSE_Z, hood_front + 0.1)                        # bumper
    for sign in (-1, 1):
        lamps_front.box(sign * 0.66 - 0.16, sign * 0.66 + 0.16, 0.86, 1.04, NOSE_Z + 0.08, hood_front)
        black.box(sign * B - 0.06, sign * B + 0.06, 1.36, 1.52, WINDSCREEN_TOP_Z + 0.15, WINDSCREEN_TOP_Z + 0.32)  # mirror

    layer.body.append(layer.mesh("Body", body, paint))
    layer.body.append(layer.mesh("Glazing", glazing, glass))
    layer.body.append(layer.mesh("Trim", black, trim))
    layer.body.append(layer.mesh("Lining", inner, lining))
    layer.body.append(layer.mesh("CargoFloor", deck, floor))
    layer.body.append(layer.mesh("CutEdges", edge, cut))
    layer.body.append(layer.mesh("HeadLamps", lamps_front, head))
    layer.body.append(layer.mesh("TailLamps", lamps_rear, tail))

    # Wheels: one Xform each, tyre and rim meshes around the wheel's own origin.
    wheels = ['    def Xform "Wheels"', "    {"]
    for name, x, z in (("FrontLeft", -TRACK_HALF, FRONT_AXLE_Z), ("FrontRight", TRACK_HALF, FRONT_AXLE_Z),
                       ("RearLeft", -TRACK_HALF, REAR_AXLE_Z), ("RearRight", TRACK_HALF, REAR_AXLE_Z)):
        outward = 1 if x > 0 else -1
        t = MeshBuilder()
        t.cylinder_x(0, 0, 0, TYRE_RADIUS, -TYRE_WIDTH / 2, TYRE_WIDTH / 2, segments=28, inner=RIM_RADIUS)
        r = MeshBuilder()
        face = outward * (TYRE_WIDTH / 2 - 0.02)
        r.cylinder_x(0, 0, 0, RIM_RADIUS, min(0.0, face), max(0.0, face), segments=28)
        r.cylinder_x(0, 0, 0, 0.07, min(face, face + outward * 0.03), max(face, face + outward * 0.03), segments=12)
        wheels += ['        def Xform "%s"' % name, "        {",
                   "            double3 xformOp:translate = %s" % tup((x, TYRE_RADIUS, z)),
                   '            uniform token[] xformOpOrder = ["xformOp:translate"]',
                   layer.mesh("Tyre", t, tyre, indent=3), layer.mesh("Rim", r, rim, indent=3), "        }"]
    wheels.append("    }")
    layer.body.append("\n".join(wheels))
    return layer


# --- the galley pod -----------------------------------------------------------------

def galley_pod():
    """Origin at the middle of its footprint on the floor; it stands against
    the far (-x) wall and runs along the van."""
    layer = Layer("fab_tw_galley_pod")
    ply = layer.material("BirchPly", (0.82, 0.68, 0.50), 0.65)
    top = layer.material("ButcherBlock", (0.62, 0.40, 0.22), 0.55)
    steel = layer.material("BrushedSteel", (0.80, 0.81, 0.82), 0.3, 1.0)
    black_glass = layer.material("Cooktop", (0.02, 0.02, 0.025), 0.08)
    pulls = layer.material("DrawerPulls", (0.10, 0.10, 0.11), 0.4, 0.8)
    fronts = layer.material("SageFronts", (0.46, 0.55, 0.47), 0.6)

    hx, hz, h = GALLEY_WIDTH / 2, GALLEY_LENGTH / 2, GALLEY_HEIGHT
    carcass, counter, metal, cooktop, handles, doors = (MeshBuilder() for _ in range(6))
    carcass.box(-hx, hx - 0.02, 0.0, 0.10, -hz + 0.02, hz - 0.02)                      # plinth, set back
    carcass.box(-hx, hx, 0.10, h - 0.04, -hz, hz)
    counter.box(-hx, hx + 0.03, h - 0.04, h, -hz - 0.02, hz + 0.02)
    carcass.box(-hx, -hx + 0.02, h, h + 0.12, -hz, hz)                                  # backsplash
    # Fronts on the aisle (+x) side: three drawers and a cupboard door.
    fx0, fx1 = hx, hx + 0.018
    zs = [-hz + 0.02, -hz + 0.40, -hz + 0.78, hz - 0.02]
    doors.box(fx0, fx1, 0.12, h - 0.06, zs[2] + 0.01, zs[3])
    handles.box(fx1, fx1 + 0.02, 0.60, 0.78, zs[2] + 0.05, zs[2] + 0.07)
    for k in range(3):
        y0 = 0.12 + k * 0.25
        doors.box(fx0, fx1, y0, y0 + 0.23, zs[0], zs[2] - 0.01)
        handles.box(fx1, fx1 + 0.02, y0 + 0.10, y0 + 0.13, -hz + 0.25, -hz + 0.55)
    # Sink: rim, basin walls and a tap.
    sz = -hz + 0.30
    metal.box(-0.20, 0.20, h, h + 0.005, sz - 0.18, sz + 0.18)
    cooktop.box(-0.17, 0.17, h + 0.005, h + 0.006, sz - 0.15, sz + 0.15)               # dark basin opening
    metal.box(-hx + 0.05, -hx + 0.09, h, h + 0.28, sz - 0.02, sz + 0.02)
    metal.box(-hx + 0.05, -0.02, h + 0.24, h + 0.27, sz - 0.015, sz + 0.015)
    # Two-zone induction hob.
    cz = hz - 0.30
    cooktop.box(-0.20, 0.20, h, h + 0.008, cz - 0.22, cz + 0.22)
    for dz in (-0.11, 0.11):
        metal.box(-0.07, 0.07, h + 0.008, h + 0.009, cz + dz - 0.001, cz + dz + 0.001)
        metal.box(-0.001, 0.001, h + 0.008, h + 0.009, cz + dz - 0.07, cz + dz + 0.07)

    layer.body += [layer.mesh("Carcass", carcass, ply), layer.mesh("Counter", counter, top),
                   layer.mesh("Steel", metal, steel), layer.mesh("Cooktop", cooktop, black_glass),
                   layer.mesh("Fronts", doors, fronts), layer.mesh("Pulls", handles, pulls)]
    return layer


# --- the solar rack -----------------------------------------------------------------

CELL_TEXTURE = "textures/solar_cells.png"


def solar_rack():
    """Origin on the rack's centre line, RACK_PLACEMENT_Y above the ground
    where the van scene places it; the rails stand RACK_FOOT above the roof
    on their feet."""
    layer = Layer("fab_tw_solar_rack")
    alu = layer.material("AnodisedRail", (0.55, 0.57, 0.60), 0.35, 1.0)
    frame = layer.material("PanelFrame", (0.70, 0.72, 0.74), 0.3, 1.0)
    cells = layer.material("PanelCells", (0.05, 0.09, 0.22), 0.18, 0.2, texture=CELL_TEXTURE)

    rails, frames = MeshBuilder(), MeshBuilder()
    total = 2 * PANEL_LENGTH + PANEL_GAP
    base = ROOF_Y + RACK_FOOT - RACK_PLACEMENT_Y  # the rails' underside, from the origin
    for x in (-RAIL_X, RAIL_X):
        rails.box(x - 0.02, x + 0.02, base, base + 0.035, -total / 2 - 0.05, total / 2 + 0.05)
        for z in (-total / 2, -total / 6, total / 6, total / 2):
            rails.box(x - 0.03, x + 0.03, base - RACK_FOOT, base, z - 0.03, z + 0.03)
    panels = []
    for index, zc in enumerate((-(PANEL_LENGTH + PANEL_GAP) / 2, (PANEL_LENGTH + PANEL_GAP) / 2)):
        hx, hz, y0, y1 = PANEL_WIDTH / 2, PANEL_LENGTH / 2, base + 0.035, base + 0.075
        frames.box(-hx, hx, y0, y1, zc - hz, zc - hz + 0.03)
        frames.box(-hx, hx, y0, y1, zc + hz - 0.03, zc + hz)
        frames.box(-hx, -hx + 0.03, y0, y1, zc - hz, zc + hz)
        frames.box(hx - 0.03, hx, y0, y1, zc - hz, zc + hz)
        c = MeshBuilder()
        x0, x1, z0, z1 = -hx + 0.03, hx - 0.03, zc - hz + 0.03, zc + hz - 0.03
        c.quad([(x0, y1 - 0.005, z0), (x0, y1 - 0.005, z1), (x1, y1 - 0.005, z1), (x1, y1 - 0.005, z0)],
               uvs=[(0, 1), (0, 0), (1, 0), (1, 1)], normal=[0.0, 1.0, 0.0])
        c.box(x0, x1, y0, y1 - 0.006, z0, z1)
        panels.append(layer.mesh("Panel%d" % (index + 1), c, cells))
    layer.body += [layer.mesh("Rails", rails, alu), layer.mesh("PanelFrames", frames, frame)] + panels
    return layer


def cell_texture_png(columns=6, rows=10, cell=24):
    """Monocrystalline cells: dark blue squares with cut corners, silver
    bus bars, white gaps."""
    width, height = columns * cell, rows * cell
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            cx, cy = x % cell, y % cell
            gap = cx == 0 or cy == 0
            corner = min(cx, cell - 1 - cx) + min(cy, cell - 1 - cy) < 4
            bus = cx in (cell // 3, 2 * cell // 3)
            if gap or corner:
                rgb = (205, 210, 215)
            elif bus:
                rgb = (150, 160, 175)
            else:
                rgb = (22, 34, 78) if (cy // 2) % 2 else (26, 40, 88)
            raw += bytes(rgb)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


# --- package writing -------------------------------------------------------------------

def stored_zip(entries):
    """A zip of stored entries, each entry's data starting on a 64-byte
    boundary (padding goes into the local header's extra field)."""
    out = bytearray()
    directory = bytearray()
    dos_time, dos_date = 0, (1 << 5) | 1      # 1980-01-01 00:00
    for name, data in entries:
        encoded = name.encode()
        crc = zlib.crc32(data) & 0xFFFFFFFF
        offset = len(out)
        pad = (-(offset + 30 + len(encoded) + 4)) % 64
        extra = struct.pack("<HH", 0x6F76, pad) + b"\0" * pad
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, dos_time, dos_date, crc, len(data), len(data),
                           len(encoded), len(extra)) + encoded + extra
        assert len(out) % 64 == 0
        out += data
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, dos_time, dos_date, crc, len(data),
                                 len(data), len(encoded), 0, 0, 0, 0, 0, offset) + encoded
    start = len(out)
    out += directory
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), start, 0)
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "Trailwick3D", "FabAssets")
    os.makedirs(target, exist_ok=True)
    packages = {
        "fab_tw_sprinter_shell": [("fab_tw_sprinter_shell.usda", sprinter_shell().text().encode())],
        "fab_tw_galley_pod": [("fab_tw_galley_pod.usda", galley_pod().text().encode())],
        "fab_tw_solar_rack": [("fab_tw_solar_rack.usda", solar_rack().text().encode()),
                              (CELL_TEXTURE, cell_texture_png())],
    }
    for name, entries in packages.items():
        path = os.path.join(target, name + ".usdz")
        with open(path, "wb") as f:
            f.write(stored_zip(entries))
        print("wrote %s" % os.path.normpath(path))


if __name__ == "__main__":
    main()
