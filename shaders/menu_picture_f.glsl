// Pictures are cut out by their alpha, never blended by it.
uniform sampler2D tex;

in vec2 f_tex_coord;

out vec4 color;

void main()
{
	vec4 c = texture(tex, f_tex_coord);
	if (c.a < 0.5)
		discard;
	color = c;
}
