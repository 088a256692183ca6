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
	// Only alpha-tested triangles have holes; the others draw colour 0 as it is.
	bool alpha_test = f_alpha_test > 0.5;
	if (alpha_test && c.a < 0.5)
		discard;
	vec3 light = vec3(texture(lightmap, f_lightmap_coord).r * 1.3);
	color = vec4(c.rgb * light, alpha_test ? c.a : 1.0);
}
