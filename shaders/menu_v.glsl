// Menu panels: the tile repeats in screen space from the top-left corner, the
// framing texture gives each part of the panel its shade.
uniform vec2 inv_viewport_size;
uniform vec2 inv_tile_texture_size;
uniform vec2 inv_framing_texture_size;

in vec2 pos;
in vec2 tex_coord;

out vec2 f_tile_coord;
out vec2 f_framing_coord;

void main()
{
	vec2 from_top = vec2(pos.x, 1.0 / inv_viewport_size.y - pos.y);
	f_tile_coord = from_top * inv_tile_texture_size;
	f_framing_coord = tex_coord * inv_framing_texture_size;
	gl_Position = vec4(pos * inv_viewport_size * 2.0 - vec2(1.0), 0.0, 1.0);
}
