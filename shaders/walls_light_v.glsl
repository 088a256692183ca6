in vec2 pos;
in vec2 lightmap_coord;
in vec2 normal;

out vec2 f_world_pos;
out vec2 f_normal;

// Each wall side is one line along its row of the walls lightmap.
void main()
{
	f_world_pos = pos / 256.0;
	f_normal = normal;
	vec2 texel = vec2(lightmap_coord.x / 64.0, (lightmap_coord.y + 0.5) / 64.0);
	gl_Position = vec4(texel * 2.0 - 1.0, 0.0, 1.0);
}
