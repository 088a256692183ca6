// The lightmap covers the 64 x 64 cells of the level.
const float LIGHTMAP_SCALE = 1.0 / 64.0;

uniform sampler2DArray tex;
uniform sampler2D lightmap;

in vec2 f_pos;
flat in float f_tex_id;

out vec4 color;

void main()
{
	vec4 c = texture(tex, vec3(f_pos, f_tex_id));
	color = vec4(c.rgb * vec3(texture(lightmap, f_pos * LIGHTMAP_SCALE).r * 1.3), 1.0);
}
