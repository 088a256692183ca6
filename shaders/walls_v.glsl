uniform mat4 view_matrix;

in vec3 pos;
in vec2 tex_coord;
in int tex_id;
in vec2 normal;
in vec2 lightmap_coord;

out vec2 f_tex_coord;
flat out float f_tex_id;
out vec2 f_lightmap_coord;

// One lightmap row per wall, one column (32 texels) along it.
void main()
{
	f_tex_coord = tex_coord / 256.0;
	f_tex_id = float(tex_id);
	f_lightmap_coord = vec2(lightmap_coord.x / 64.0, (lightmap_coord.y + 0.5) / 64.0);
	gl_Position = view_matrix * vec4(pos, 1.0);
}
