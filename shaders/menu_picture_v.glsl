// Screen-space quads: positions in viewport pixels from the lower-left corner,
// texel coordinates counted from the texture's first row.
uniform vec2 inv_viewport_size;
uniform vec2 inv_texture_size;

in vec2 pos;
in vec2 tex_coord;

out vec2 f_tex_coord;

void main()
{
	f_tex_coord = tex_coord * inv_texture_size;
	gl_Position = vec4(pos * inv_viewport_size * 2.0 - vec2(1.0), 0.0, 1.0);
}
