#!/usr/bin/env python3
"""Writes the toolbar icons into data/icons: one 24x24 SVG per command, a dark
glyph on a tile whose colour says the button's family. Run after editing."""
import os

FAMILY = {
    "file": "#dfe7f1", "edit": "#e6e6e6", "image": "#e3efdf", "view": "#f1ebdc",
    "measure": "#f4e0dc", "tools": "#e9e0f1", "camera": "#f6d9d9", "video": "#dcecf1",
    "dvx": "#eeeeee",
}
INK = "#24313f"
S = f'fill="none" stroke="{INK}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"'
F = f'fill="{INK}"'

ICONS = {
    # main toolbar: files and editing
    "open": ("file", f'<path {S} d="M3 7h6l2 2h9v10H3z"/><path {S} d="M3 19l3-7h16l-2 7"/>'),
    "save": ("file", f'<path {S} d="M4 4h13l3 3v13H4z"/><path {S} d="M8 4v5h8V4M7 20v-6h10v6"/>'),
    "cut": ("edit", f'<circle {S} cx="7" cy="17" r="3"/><circle {S} cx="17" cy="17" r="3"/><path {S} d="M9 15L17 4M15 15L7 4"/>'),
    "copy": ("edit", f'<path {S} d="M8 8h11v12H8z"/><path {S} d="M5 16V4h11"/>'),
    "paste": ("edit", f'<path {S} d="M6 5h12v16H6z"/><path {S} d="M9 3h6v4H9z"/><path {S} d="M9 12h6M9 16h6"/>'),
    # image processing
    "smooth": ("image", f'<path {S} d="M3 15c3-6 5-6 9 0s6 6 9 0"/><path {S} d="M3 9c3-3 5-3 9 0s6 3 9 0" opacity="0.5"/>'),
    "average": ("image", f'<path {S} d="M4 6h16M4 12h16M4 18h16" opacity="0.45"/><path fill="none" stroke="{INK}" stroke-width="2.8" stroke-linecap="round" d="M4 12h16"/>'),
    "brighter": ("image", f'<circle {S} cx="12" cy="12" r="4"/><path {S} d="M12 2v3M12 19v3M2 12h3M19 12h3M5 5l2 2M17 17l2 2M5 19l2-2M17 7l2-2"/>'),
    "dim": ("image", f'<path {S} d="M16 4a8 8 0 1 0 4 12a6 6 0 0 1-4-12z"/>'),
    "contrast_up": ("image", f'<circle {S} cx="11" cy="12" r="7"/><path {F} d="M11 5a7 7 0 0 1 0 14z"/><path {S} d="M19 3v6M16 6h6"/>'),
    "contrast_down": ("image", f'<circle {S} cx="11" cy="12" r="7"/><path {F} d="M11 5a7 7 0 0 1 0 14z" opacity="0.4"/><path {S} d="M16 6h6"/>'),
    "auto_contrast": ("image", f'<circle {S} cx="12" cy="12" r="8"/><path {F} d="M12 4a8 8 0 0 1 0 16z"/><path {S} d="M8 9l-2 6M8 9l2 6M6.7 13h2.6"/>'),
    "hide_trace": ("image", f'<path {S} d="M3 16l4-6 4 4 4-8 6 10"/><path {S} d="M4 4l16 16"/>'),
    "dvx_slower": ("dvx", f'<path {S} d="M4 18h16M6 14l3-6 3 6 3-3 3 3"/><path {S} d="M16 4l-3 3 3 3"/>'),
    "dvx_faster": ("dvx", f'<path {S} d="M4 18h16M6 14l3-6 3 6 3-3 3 3"/><path {S} d="M13 4l3 3-3 3"/>'),
    # camera and video
    "camera_start": ("camera", f'<path {S} d="M3 7h4l2-2h6l2 2h4v12H3z"/><path {F} d="M10 10l5 3-5 3z"/>'),
    "record": ("camera", f'<circle fill="#c62828" cx="12" cy="12" r="6"/><circle {S} cx="12" cy="12" r="8.5"/>'),
    "play": ("video", f'<path {F} d="M7 5l12 7-12 7z"/>'),
    "step_back": ("video", f'<path {F} d="M17 5v14L8 12z"/><path {S} d="M6 5v14"/>'),
    "step_forward": ("video", f'<path {F} d="M7 5v14l9-7z"/><path {S} d="M18 5v14"/>'),
    "loop": ("video", f'<path {S} d="M5 13V9h12"/><path {S} d="M14 6l3 3-3 3"/><path {S} d="M19 11v4H7"/><path {S} d="M10 18l-3-3 3-3"/>'),
    "amc": ("video", f'<path {S} d="M4 8h10v10H4z" opacity="0.45"/><path {S} d="M9 4h10v10H9z"/><path {S} d="M6 6l3-2"/>'),
    "amc_regions": ("video", f'<path {S} d="M3 5h8v7H3zM13 12h8v7h-8z" stroke-dasharray="2 1.5"/><path {S} d="M11 8l3 4"/>'),
    "manual_correction": ("video", f'<path {S} d="M12 3v18M3 12h18M12 3l-2 2M12 3l2 2M12 21l-2-2M12 21l2-2M3 12l2-2M3 12l2 2M21 12l-2-2M21 12l-2 2"/>'),
    "fcf": ("video", f'<path {S} d="M4 19c2-8 4-12 6-12s2 6 4 6 2-5 6-9"/><circle {F} cx="8" cy="11" r="1.4"/><circle {F} cx="16" cy="11" r="1.4"/>'),
    "velocity": ("video", f'<path {S} d="M4 20L20 4"/><path {S} d="M14 4h6v6"/><path {S} d="M4 12h5M4 16h3" opacity="0.6"/>'),
    "flying_spot": ("video", f'<circle {F} cx="15" cy="9" r="3"/><path {S} d="M3 19c4-2 7-5 10-8" stroke-dasharray="2 2"/>'),
    # tools toolbar: view
    "origin": ("view", f'<path {S} d="M5 3v16h16"/><circle {F} cx="5" cy="19" r="2"/>'),
    "crosshair": ("view", f'<circle {S} cx="12" cy="12" r="6"/><path {S} d="M12 2v6M12 16v6M2 12h6M16 12h6"/>'),
    "pan": ("view", f'<path {S} d="M12 3v18M3 12h18"/><path {S} d="M9 6l3-3 3 3M9 18l3 3 3-3M6 9l-3 3 3 3M18 9l3 3-3 3"/>'),
    "zoom_in": ("view", f'<circle {S} cx="10" cy="10" r="6"/><path {S} d="M15 15l6 6M7 10h6M10 7v6"/>'),
    "zoom_out": ("view", f'<circle {S} cx="10" cy="10" r="6"/><path {S} d="M15 15l6 6M7 10h6"/>'),
    "roi": ("view", f'<path {S} d="M5 5h14v14H5z" stroke-dasharray="3 2"/>'),
    "circular_roi": ("view", f'<circle {S} cx="12" cy="12" r="7.5" stroke-dasharray="3 2"/>'),
    "grid": ("view", f'<path {S} d="M4 4h16v16H4zM4 9.3h16M4 14.7h16M9.3 4v16M14.7 4v16"/>'),
    "timed_save": ("view", f'<circle {S} cx="12" cy="13" r="7"/><path {S} d="M12 9v4l3 2M10 3h4"/>'),
    "dust_mask": ("view", f'<path {S} d="M4 4h16v16H4z"/><circle {F} cx="8" cy="9" r="1.3"/><circle {F} cx="15" cy="7" r="1"/><circle {F} cx="13" cy="15" r="1.6"/><circle {F} cx="7" cy="16" r="0.9"/>'),
    # measurement group
    "measurement": ("measure", f'<path {S} d="M3 16L16 3l5 5L8 21z"/><path {S} d="M7 12l2 2M10 9l2 2M13 6l2 2"/>'),
    "counting": ("measure", f'<path {S} d="M6 4v6M4 6h4M16 4v6M14 6h4M6 14v6M4 16h4M16 14v6M14 16h4"/>'),
    "dim_line": ("measure", f'<path {S} d="M4 18L20 6"/><path {S} d="M2 15l4 6M18 3l4 6"/>'),
    "polyline": ("measure", f'<path {S} d="M3 18l5-9 6 6 7-11"/><circle {F} cx="8" cy="9" r="1.5"/><circle {F} cx="14" cy="15" r="1.5"/>'),
    "freehand_line": ("measure", f'<path {S} d="M3 16c3-9 6 3 9-3s5-8 9-5"/>'),
    "freehand_area": ("measure", f'<path {S} d="M6 6c5-4 13-2 13 5s-6 9-11 8-7-9-2-13z"/>'),
    "polygon": ("measure", f'<path {S} d="M12 3l8 6-3 10H7L4 9z"/>'),
    "circle": ("measure", f'<circle {S} cx="12" cy="12" r="8"/><path {S} d="M12 12h8"/><circle {F} cx="12" cy="12" r="1.4"/>'),
    "capillary_width": ("measure", f'<path {S} d="M8 3c-2 6-2 12 0 18M16 3c2 6 2 12 0 18"/><path {S} d="M8 12h8M10 10l-2 2 2 2M14 10l2 2-2 2"/>'),
    "measure_loops": ("measure", f'<path {S} d="M8 21V10a4 4 0 0 1 8 0v11"/><path {S} d="M4 6h4M16 6h4" opacity="0.6"/>'),
    "trace_capillaries": ("measure", f'<path {S} d="M6 21V9a6 6 0 0 1 12 0v12"/><path {S} d="M9 21v-9a3 3 0 0 1 6 0v9" stroke-dasharray="2 1.6"/>'),
    "find_capillaries": ("measure", f'<path {S} d="M5 19v-7a3 3 0 0 1 6 0v7"/><circle {S} cx="16" cy="8" r="4"/><path {S} d="M19 11l3 3"/>'),
    "voronoi": ("measure", f'<path {S} d="M3 9l6 2 4-7M9 11l1 7-7 2M10 18l7-1 4 4M17 17l1-8-5-5M18 9l3-1"/>'),
    "hide_dims": ("measure", f'<path {S} d="M4 16L18 6"/><path {S} d="M4 4l16 16"/>'),
    "switch_list": ("measure", f'<path {S} d="M4 6h10M4 12h10M4 18h10"/><path {S} d="M18 5v14M16 17l2 2 2-2"/>'),
    # image tools group
    "tools": ("tools", f'<path {S} d="M14 4a4 4 0 0 0 5 5l-9 10a2 2 0 0 1-3-3z"/>'),
    "adjust": ("tools", f'<path {S} d="M4 7h16M4 17h16"/><circle {F} cx="9" cy="7" r="2.3"/><circle {F} cx="15" cy="17" r="2.3"/>'),
    "equalise": ("tools", f'<path {F} d="M4 20v-4h3v4zM9 20v-8h3v8zM14 20v-12h3v12zM19 20v-16h2v16z"/>'),
    "high_pass": ("tools", f'<path {S} d="M3 18h6c2 0 2-12 5-12h7"/>'),
    "negative": ("tools", f'<path {S} d="M4 4h16v16H4z"/><path {F} d="M4 4h16L4 20z"/>'),
    "panoramic": ("tools", f'<path {S} d="M2 7h7v10H2zM8.5 6h7v12h-7zM15 7h7v10h-7z"/>'),
}


def svg(family, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
            f'<rect x="0.5" y="0.5" width="23" height="23" rx="4" fill="{FAMILY[family]}" stroke="#9aa5b1"/>'
            f'{body}</svg>\n')


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "data", "icons")
    os.makedirs(out, exist_ok=True)
    for name, (family, body) in ICONS.items():
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(svg(family, body))


if __name__ == "__main__":
    main()
