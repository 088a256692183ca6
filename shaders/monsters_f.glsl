uniform sampler2D tex;
uniform sampler2D lightmap;

in vec2 f_tex_coord;
flat in float f_tex_id;
flat in float f_alpha_test;
in vec2 f_lightmap_coord;
flat in float f_normal_light;

out vec4 color;

void main()
{
	vec4 c = texture(tex, f_tex_coord);
	// Only alpha-tested triangles have holes; the others draw colour 0 as it is.
	bool alpha_test = f_alpha_test > 0.5;
	if (alpha_test && c.a < 0.5)
		discard;
	vec3 light = texture(lightmap, f_lightmap_coord).rgb * (2.0 * f_normal_light);
	color = vec4(c.rgb * light, alpha_test ? c.a : 1.0);
}
