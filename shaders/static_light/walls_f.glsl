uniform sampler2DArray tex;
uniform sampler2D lightmap;

in vec2 f_tex_coord;
flat in float f_tex_id;
in vec2 f_lightmap_coord;

out vec4 color;

void main()
{
	vec4 c = texture(tex, vec3(f_tex_coord, f_tex_id));
	if (c.a < 0.5)
		discard;
	color = vec4(c.rgb * texture(lightmap, f_lightmap_coord).r * 1.3, 1.0);
}
