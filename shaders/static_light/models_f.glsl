uniform sampler2DArray tex;
uniform sampler2D lightmap;

in vec2 f_tex_coord;
flat in float f_tex_id;
flat in float f_alpha_test;
in vec2 f_lightmap_coord;

out vec4 color;

void main()
{
	vec4 c = texture(tex, vec3(f_tex_coord, f_tex_id));
	if (c.a < 0.5)
		discard;
	vec3 light = vec3(texture(lightmap, f_lightmap_coord).r * 1.3);
	color = vec4(c.rgb * light, c.a);
}
