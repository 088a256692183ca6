uniform sampler2DArray tex;
uniform float frame;

in vec2 f_tex_coord;
flat in vec3 f_light;

out vec4 color;

void main()
{
	// Array layers are chosen by rounding: a frame shows from its start, not half a frame early.
	vec4 c = texture(tex, vec3(f_tex_coord, floor(frame)));
	if (c.a < 0.5)
		discard;
	color = vec4(c.rgb * f_light, c.a);
}
