uniform mat4 view_matrix;

in vec3 pos;
in vec2 tex_coord;
in int tex_id;
in vec2 normal;

out vec2 f_tex_coord;
flat out float f_tex_id;
out vec2 f_lightmap_coord;

// Samples the level lightmap a little in front of the wall.
void main()
{
	f_tex_coord = tex_coord / 256.0;
	f_tex_id = float(tex_id);
	f_lightmap_coord = (pos.xy / 256.0 + normal * 0.125) * LIGHTMAP_SCALE;
	gl_Position = view_matrix * vec4(pos, 1.0);
}
